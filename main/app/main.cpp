// The program's entry point; the application object is in app.cpp.
#include "app/app.h"

wxIMPLEMENT_APP(MyApp);
