// The text recogniser as a module of its own, loaded the first time text is
// read: the Tesseract engine and the fifty libraries it brings would
// otherwise be loaded and bound at every start of the program.
#include <tesseract/baseapi.h>

#include "analysis/text_reader.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// The one call made of the engine's OpenMP runtime (linked with the module),
// declared as the OpenMP API gives it rather than through <omp.h>: each
// compiler brings its own omp.h in a package of its own, and the checking
// tool's would have to be installed beside the build compilers'.
extern "C" void omp_set_max_active_levels(int max_levels);

namespace {

// Tesseract reads best when a line of text is about 30 pixels high; tick
// labels are often a third of that.
constexpr int kReadingHeight = 32;
// White around the text, as the engine expects a margin.
constexpr int kMargin = 8;

class TesseractReader final : public TextReader {
public:
    TesseractReader() = default;
    // Loads the engine's English data; false when it is not installed.
    bool start() {
        // A tick label is a few glyphs: the engine's OpenMP teams (of a
        // fixed size, whatever the number of threads asked for) would only
        // spin, and with several programs reading at once (a batch run in
        // parallel) the spinning threads of each starve the others, a
        // second's work taking half a minute. No parallel region of the
        // engine becomes active: each runs on the thread that reads.
        omp_set_max_active_levels(0);
        // The word lists only slow the start and do not help with numbers.
        std::vector<std::string> names{"load_system_dawg", "load_freq_dawg"};
        std::vector<std::string> values{"F", "F"};
        if (api_.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values,
                      false) != 0) {
            return false;
        }
        api_.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
        return true;
    }
    ~TesseractReader() override { api_.End(); }
    TesseractReader(const TesseractReader&) = delete;
    TesseractReader& operator=(const TesseractReader&) = delete;

    QString readNumber(const QImage& line) override {
        return read(line, "0123456789.,-+eE");
    }
    QString readWords(const QImage& line) override { return read(line, ""); }

private:
    QString read(const QImage& line, const char* characters) {
        api_.SetVariable("tessedit_char_whitelist", characters);
        if (line.isNull()) {
            return {};
        }
        const int scale = std::clamp(int(std::ceil(double(kReadingHeight) / line.height())), 1, 4);
        QImage page(line.width() * scale + 2 * kMargin, line.height() * scale + 2 * kMargin,
                    QImage::Format_Grayscale8);
        page.fill(255);
        {
            QPainter painter(&page);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRect(kMargin, kMargin, line.width() * scale, line.height() * scale),
                              line.convertToFormat(QImage::Format_Grayscale8));
        }
        api_.SetImage(page.constBits(), page.width(), page.height(), 1,
                      int(page.bytesPerLine()));
        api_.SetSourceResolution(300);
        const std::unique_ptr<char[]> text(api_.GetUTF8Text());
        if (!text) {
            return {};
        }
        return QString::fromUtf8(text.get()).trimmed();
    }

    tesseract::TessBaseAPI api_;
};

}  // namespace

// A new reader with the engine started, or nullptr when its data is not
// installed. No exception leaves the module: the program says what failed.
extern "C" Q_DECL_EXPORT TextReader* grafelto_new_text_reader() noexcept {
    try {
        auto reader = std::make_unique<TesseractReader>();
        return reader->start() ? reader.release() : nullptr;
    } catch (...) {
        return nullptr;
    }
}
