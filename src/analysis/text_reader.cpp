/*
 * Fetches the recogniser's factory function from a separately loaded module and turns each way
 * this can fail into an exception with a message for the user.
 */
#include "analysis/text_reader.h"

#include "platform/errors.h"
#include "platform/modules.h"

std::unique_ptr<TextReader> makeTesseractReader() {
    using NewReader = TextReader* (*)();
    QString error;
    const auto create =
        reinterpret_cast<NewReader>(moduleFunction("grafelto_ocr", "grafelto_new_text_reader", &error));
    if (create == nullptr) {
        throw GrafeltoError(
            QStringLiteral("The text recogniser could not start: its module is missing (%1).").arg(error));
    }
    // The factory gives up ownership of a raw pointer, so it is wrapped at once.
    std::unique_ptr<TextReader> reader(create());
    if (!reader) {
        throw GrafeltoError(QStringLiteral(
            "The text recogniser could not start: its English data is not installed "
            "(the package tesseract-ocr-eng)."));
    }
    return reader;
}
