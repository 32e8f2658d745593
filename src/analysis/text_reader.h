#pragma once

#include <QImage>
#include <QString>

#include <memory>

// Reads one line of text from a small picture of it (a tick label): dark
// text on a light ground, any size. Axis detection asks it once per label.
class TextReader {
public:
    TextReader() = default;
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;
    virtual ~TextReader() = default;

    // The text read, or an empty string when nothing could be read: a
    // number (only the characters numbers are written with), or any words
    // (a legend's entry).
    virtual QString readNumber(const QImage& line) = 0;
    virtual QString readWords(const QImage& line) = 0;
};

// Reads with the Tesseract OCR engine and its English data. Making one loads the engine's data
// (about a tenth of a second); it throws GrafeltoError with a message for
// the user when the data is not installed.
std::unique_ptr<TextReader> makeTesseractReader();
