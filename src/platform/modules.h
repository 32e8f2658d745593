#pragma once

#include <QString>

// Parts of the program kept in modules of their own, loaded the first time
// they are needed, because the libraries they bring would otherwise be
// loaded and bound at every start: the text recogniser (grafelto_ocr) and
// the PDF reader (grafelto_pdf).
//
// The function `symbol` of module `name` (without its ".so"), the module
// loaded once and kept for the rest of the session; nullptr when it cannot
// be loaded or has no such function, with `error` saying why. The module is
// looked for in the installed library folder beside the program, and, for a
// program run from inside the build tree (the tests and benchmarks), where
// the build puts it.
using ModuleFunction = void (*)();
ModuleFunction moduleFunction(const char* name, const char* symbol, QString* error);
