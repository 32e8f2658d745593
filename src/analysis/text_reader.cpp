#include "analysis/text_reader.h"

#include <tesseract/baseapi.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/errors.h"

namespace {

// Tesseract reads best when a line of text is about 30 pixels high; tick
// labels are often a third of that.
constexpr int kReadingHeight = 32;
// White around the text, as the engine expects a margin.
constexpr int kMargin = 8;

class TesseractReader final : public TextReader {
public:
    TesseractReader() {
        // The word lists only slow the start and do not help with numbers.
        std::vector<std::string> names{"load_system_dawg", "load_freq_dawg"};
        std::vector<std::string> values{"F", "F"};
        if (api_.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values,
                      false) != 0) {
            throw GrafeltoError(QStringLiteral(
                "The text recogniser could not start: its English data is not installed "
                "(the package tesseract-ocr-eng)."));
        }
        api_.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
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

std::unique_ptr<TextReader> makeTesseractReader() {
    return std::make_unique<TesseractReader>();
}
