#include "shell/rich_text_services.h"

namespace {
RichTextServices g_richText;
}

void SetRichTextServices(const RichTextServices& services) { g_richText = services; }

const RichTextServices& AppRichText() { return g_richText; }
