// The program's entry point.
#include "shell/app.h"

wxIMPLEMENT_APP(MyApp);
