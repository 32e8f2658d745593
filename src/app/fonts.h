#pragma once

// The windows name the typefaces of the desktop they were first drawn for
// (MS Sans Serif, Tahoma, Arial, Times New Roman). Each is mapped to a
// face that every Debian machine with fonts-dejavu-core has.
void installFontSubstitutions();
