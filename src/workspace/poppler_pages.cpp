// The PDF reader as a module of its own, loaded the first time a PDF is
// opened: Poppler and the libraries it brings would otherwise be loaded and
// bound at every start of the program.
#include <QPainter>

#include <memory>

#include <poppler-qt6.h>

#include "workspace/pdf_pages.h"

namespace {

// Owns the document and asks it for the page anew in every call, so nothing of a page outlives the
// call. A page Poppler does not deliver gives an empty size, a null picture, false or no words,
// never an exception.
class PopplerPages final : public PdfPages {
public:
    explicit PopplerPages(std::unique_ptr<Poppler::Document> document) : document_(std::move(document)) {}

    int pageCount() const override { return document_->numPages(); }

    QSizeF pageSize(int index) const override {
        const std::unique_ptr<Poppler::Page> page = document_->page(index);
        return page ? page->pageSizeF() : QSizeF();
    }

    QImage render(int index, int dpi) override {
        // The backend is a setting of the whole document and paint() leaves it on QPainter, so it
        // is set again before each rendering.
        document_->setRenderBackend(Poppler::Document::SplashBackend);
        document_->setRenderHint(Poppler::Document::Antialiasing, true);
        document_->setRenderHint(Poppler::Document::TextAntialiasing, true);
        document_->setPaperColor(Qt::white);
        const std::unique_ptr<Poppler::Page> page = document_->page(index);
        return page ? page->renderToImage(dpi, dpi) : QImage();
    }

    bool paint(int index, int dpi, QPainter& painter) override {
        // renderToPainter() works only with the QPainter backend; after a render() the document
        // would still be on Splash and the call would fail.
        document_->setRenderBackend(Poppler::Document::QPainterBackend);
        const std::unique_ptr<Poppler::Page> page = document_->page(index);
        return page && page->renderToPainter(&painter, dpi, dpi);
    }

    std::vector<std::pair<QRectF, QString>> words(int index) override {
        std::vector<std::pair<QRectF, QString>> found;
        const std::unique_ptr<Poppler::Page> page = document_->page(index);
        if (page) {
            // The boxes come in the page's own units (points, 1/72 inch), not in pixels of some
            // dpi as in render() and paint().
            for (const std::unique_ptr<Poppler::TextBox>& word : page->textList()) {
                found.emplace_back(word->boundingBox(), word->text());
            }
        }
        return found;
    }

private:
    std::unique_ptr<Poppler::Document> document_;
};

}  // namespace

// The caller owns the returned object. `problem` must not be null, as every way out writes it, and
// the catch below keeps exceptions from crossing the C interface.
extern "C" Q_DECL_EXPORT PdfPages* grafelto_open_pdf(const QString& path, PdfPages::Problem* problem) noexcept {
    try {
        // Poppler writes its complaints about a damaged file to the
        // terminal; the program says what matters itself.
        static const bool quiet = [] {
            Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant());
            return true;
        }();
        (void)quiet;
        std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
        if (!document) {
            *problem = PdfPages::Problem::Unreadable;
            return nullptr;
        }
        // A file that needs a password still loads, so it has to be told apart from an unreadable
        // one here.
        if (document->isLocked()) {
            *problem = PdfPages::Problem::Locked;
            return nullptr;
        }
        if (document->numPages() < 1) {
            *problem = PdfPages::Problem::NoPage;
            return nullptr;
        }
        *problem = PdfPages::Problem::None;
        // Should this allocation throw, the catch replaces the None just written with Unreadable.
        return new PopplerPages(std::move(document));
    } catch (...) {
        *problem = PdfPages::Problem::Unreadable;
        return nullptr;
    }
}
