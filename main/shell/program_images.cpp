/*
 * Loads PNG files by name from g_BitmapsFolder. A missing or damaged file becomes an invalid
 * image, a blank bitmap of the fallback size or an empty icon, with no message.
 */
#include "shell/program_images.h"

#include <wx/bitmap.h>
#include <wx/log.h>

#include "shell/globals.h"
#include "shell/platform/files.h"

wxImage LoadProgramImage(const wxString& fileName)
{
    const wxString path = g_BitmapsFolder + fileName;
    wxImage image;
    if (!IsReadableFile(path))
        return image;
    // A damaged file is treated as a missing one, without a message box.
    wxLogNull quiet;
    if (!image.LoadFile(path, wxBITMAP_TYPE_PNG))
        image.Destroy();
    return image;
}

wxBitmap ProgramBitmap(const wxString& fileName, const wxSize& fallbackSize)
{
    const wxImage image = LoadProgramImage(fileName);
    if (image.IsOk())
        return wxBitmap(image);
    return wxBitmap(fallbackSize.GetWidth(), fallbackSize.GetHeight());
}

wxIcon ProgramIcon()
{
    wxIcon icon;
    const wxImage image = LoadProgramImage("velmora.png");
    if (image.IsOk())
        icon.CopyFromBitmap(wxBitmap(image));
    return icon;
}
