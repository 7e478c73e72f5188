// The application object.
#pragma once

#include <wx/app.h>

class MyApp : public wxApp {
public:
    // Start-up, once, on the GUI thread: folders, profile, configuration.
    bool OnInit() override;
};

wxDECLARE_APP(MyApp);
