// Help and About: the main window's handlers.
#include "app/form1.h"

void TForm1::wireHelpCommands() {}
