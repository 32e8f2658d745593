// Pointer tracking and the magnifier: the main window's handlers.
#include "app/form1.h"

void TForm1::wirePointerTracking() {}
