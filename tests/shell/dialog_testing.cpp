#include "dialog_testing.h"

#include <dlfcn.h>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include <wx/radiobox.h>

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/eventfilter.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/time.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace {

class ExpectMessage : public wxExpectModalBase<wxMessageDialog> {
public:
    explicit ExpectMessage(const ExpectedMessage& expected)
        : m_expected(expected)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetMessage().utf8_string(), m_expected.text.utf8_string());
        EXPECT_EQ(dialog->GetCaption(), m_expected.caption)
            << "for " << m_expected.text.utf8_string();
        const long icons = wxICON_ERROR | wxICON_WARNING | wxICON_INFORMATION | wxICON_QUESTION;
        const long expectedIcon = m_expected.icon == wxICON_NONE ? 0 : m_expected.icon;
        EXPECT_EQ(dialog->GetMessageDialogStyle() & icons, expectedIcon)
            << "icon of " << m_expected.text.utf8_string();
        return m_expected.answer;
    }

private:
    ExpectedMessage m_expected;
};

// Where the box's "Cancel" button lies on the screen, its centre; the
// button has no window of its own, so its allocation lies in its parent's.
wxPoint CancelButtonCentre(wxMessageDialog* box)
{
    struct Allocation {
        int x, y, width, height;
    } allocation{};
    using ForResponse = void*(void* dialog, int response);
    using GetWindow = void*(void* widget);
    using Origin = int(void* window, int* x, int* y);
    using GetAllocation = void(void* widget, Allocation* allocation);
    auto* forResponse =
        reinterpret_cast<ForResponse*>(dlsym(RTLD_DEFAULT, "gtk_dialog_get_widget_for_response"));
    auto* getWindow = reinterpret_cast<GetWindow*>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    auto* origin = reinterpret_cast<Origin*>(dlsym(RTLD_DEFAULT, "gdk_window_get_origin"));
    auto* getAllocation =
        reinterpret_cast<GetAllocation*>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocation"));
    constexpr int GtkResponseCancel = -6;
    void* button = box && forResponse ? forResponse(box->GetHandle(), GtkResponseCancel) : nullptr;
    void* window = button && getWindow ? getWindow(button) : nullptr;
    EXPECT_NE(window, nullptr) << "the box shows no Cancel button";
    if (!window || !origin || !getAllocation)
        return {};
    wxPoint at;
    origin(window, &at.x, &at.y);
    getAllocation(button, &allocation);
    return at + wxPoint(allocation.x + allocation.width / 2, allocation.y + allocation.height / 2);
}

}  // namespace

void Click(wxWindow* window, int id, wxEventType type)
{
    wxCommandEvent event(type, id);
    wxWindow* control = window->FindWindow(id);
    event.SetEventObject(control ? control : window);
    (control ? control : window)->ProcessWindowEvent(event);
}

void Choose(wxWindow* window, int id, int entry)
{
    wxWindow* control = window->FindWindow(id);
    ASSERT_NE(control, nullptr) << "no control " << id;
    wxEventType type = wxEVT_CHOICE;
    if (auto* choice = dynamic_cast<wxChoice*>(control)) {
        choice->SetSelection(entry);
    } else if (auto* list = dynamic_cast<wxListBox*>(control)) {
        list->SetSelection(entry);
        type = wxEVT_LISTBOX;
    } else if (auto* radio = dynamic_cast<wxRadioBox*>(control)) {
        radio->SetSelection(entry);
        type = wxEVT_RADIOBOX;
    }
    wxCommandEvent event(type, id);
    event.SetInt(entry);
    event.SetEventObject(control);
    control->ProcessWindowEvent(event);
}

void PressKey(wxWindow* window, int keyCode, int modifiers)
{
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = keyCode;
    event.SetControlDown(modifiers & wxMOD_CONTROL);
    event.SetShiftDown(modifiers & wxMOD_SHIFT);
    event.SetEventObject(window);
    window->ProcessWindowEvent(event);
}

void TakeKeyboard(wxWindow* window)
{
    auto* top = static_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window));
    top->Raise();
    // Without a window manager the keys go where the pointer is.
    wxUIActionSimulator().MouseMove(top->GetScreenRect().GetTopLeft() + wxPoint(4, 4));
    WaitFor([top] { return top->IsShownOnScreen() && top->IsActive(); }, 2000);
}

void PressKeyForReal(int keyCode, int modifiers)
{
    wxUIActionSimulator keys;
    keys.Char(keyCode, modifiers);
    // The key travels through the server: let it arrive.
    HandleEventsFor(50);
}

bool OpenMenuForReal(wxFrame* frame, size_t menu)
{
    wxMenuBar* bar = frame->GetMenuBar();
    if (!bar || menu >= bar->GetMenuCount())
        return false;
    // The title is the menu's item in GTK's bar.
    struct Allocation {
        int x, y, width, height;
    } title{};
    using GetAllocation = void(void* widget, Allocation* allocation);
    auto* getAllocation =
        reinterpret_cast<GetAllocation*>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocation"));
    if (!getAllocation || !bar->GetMenu(menu)->m_owner)
        return false;
    getAllocation(bar->GetMenu(menu)->m_owner, &title);
    int opened = 0;
    const auto count = [&opened](wxMenuEvent& event) {
        ++opened;
        event.Skip();
    };
    frame->Bind(wxEVT_MENU_OPEN, count);
    wxUIActionSimulator mouse;
    mouse.MouseMove(bar->GetScreenPosition() +
                    wxPoint(title.x + title.width / 2, title.y + title.height / 2));
    HandleEventsFor(50);
    mouse.MouseClick();
    const bool shown = WaitFor([&opened] { return opened > 0; });
    frame->Unbind(wxEVT_MENU_OPEN, count);
    return shown;
}

bool WaitFor(const std::function<bool()>& done, int milliseconds)
{
    const wxLongLong deadline = wxGetLocalTimeMillis() + milliseconds;
    while (!done()) {
        if (wxGetLocalTimeMillis() > deadline)
            return false;
        wxYield();
        wxMilliSleep(5);
    }
    return true;
}

void HandleEventsFor(int milliseconds) { WaitFor([] { return false; }, milliseconds); }

void WithMessages(const std::vector<ExpectedMessage>& messages, const std::function<void()>& code,
                  const std::function<bool(wxDialog*)>& shownForReal)
{
    GtestModalHook hook(__FILE__, __LINE__, "WithMessages");
    hook.ShowForReal(shownForReal);
    std::vector<std::unique_ptr<ExpectMessage>> expectations;
    for (const ExpectedMessage& message : messages) {
        expectations.push_back(std::make_unique<ExpectMessage>(message));
        hook.AddExpectation(*expectations.back());
    }
    code();
    hook.CheckUnmetExpectations();
}

long TurnDownQuestion(TurnDown how, const wxString& question, const std::function<void()>& code,
                      const std::function<bool(wxDialog*)>& alsoForReal)
{
    long buttons = 0;
    wxMessageDialog* asked = nullptr;
    wxTimer answer, click, giveUp;
    answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (how == TurnDown::Escape) {
            wxUIActionSimulator().Char(WXK_ESCAPE);
            return;
        }
        // The pointer settles on the button before it is pressed.
        wxUIActionSimulator().MouseMove(CancelButtonCentre(asked));
        click.StartOnce(100);
    });
    click.Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxUIActionSimulator().MouseClick(); });
    giveUp.Bind(wxEVT_TIMER, [&asked](wxTimerEvent&) {
        ADD_FAILURE() << "the answer did not reach the question";
        using Respond = void(void* dialog, int response);
        auto* respond = reinterpret_cast<Respond*>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
        constexpr int GtkResponseNo = -9;
        if (respond && asked)
            respond(asked->GetHandle(), GtkResponseNo);
    });
    WithMessages({}, code, [&](wxDialog* shown) {
        if (alsoForReal && alsoForReal(shown))
            return true;
        auto* box = dynamic_cast<wxMessageDialog*>(shown);
        if (!box || box->GetMessage() != question)
            return false;
        asked = box;
        buttons = box->GetMessageDialogStyle() & (wxYES_NO | wxCANCEL);
        answer.StartOnce(300);
        giveUp.StartOnce(5000);
        return true;
    });
    answer.Stop();
    click.Stop();
    giveUp.Stop();
    EXPECT_NE(asked, nullptr) << "not asked: " << question.utf8_string();
    return buttons;
}

namespace {

// A GTK function of that name, looked up in the running program: the tests
// include no GTK header.
template <typename Function>
Function* Gtk(const char* name)
{
    return reinterpret_cast<Function*>(dlsym(RTLD_DEFAULT, name));
}

bool IsGtk(void* instance, const char* typeGetter)
{
    using TypeOf = unsigned long();
    using Check = int(void* instance, unsigned long type);
    auto* type = Gtk<TypeOf>(typeGetter);
    auto* check = Gtk<Check>("g_type_check_instance_is_a");
    return instance && type && check && check(instance, type());
}

// The text of a GtkLabel widget; empty for any other widget.
std::string GtkLabelText(void* widget)
{
    using GetText = const char*(void* label);
    auto* getText = Gtk<GetText>("gtk_label_get_text");
    if (!getText || !IsGtk(widget, "gtk_label_get_type"))
        return {};
    return getText(widget);
}

// The tool tip GTK holds for the widget, or "" when it holds none.
std::string GtkToolTip(void* widget)
{
    using GetTip = char*(void* widget);
    using Free = void(void* memory);
    auto* getTip = Gtk<GetTip>("gtk_widget_get_tooltip_text");
    auto* release = Gtk<Free>("g_free");
    char* tip = widget && getTip && release ? getTip(widget) : nullptr;
    if (!tip)
        return {};
    std::string text = tip;
    release(tip);
    return text;
}

// GLib's GValue as it lies in memory, to step through a signal's values.
struct SignalValue {
    unsigned long type;
    uint64_t data[2];
};
static_assert(sizeof(SignalValue) == 24);

// The toolkit's drags while it lives, as every drag source and drop target
// of the program signals them to GTK.
class DragWatch {
public:
    DragWatch()
    {
        Hook("drag-begin", OnBegin);
        Hook("drag-end", OnEnd);
        Hook("drag-motion", OnMotion);
    }
    ~DragWatch()
    {
        using Remove = void(unsigned signal, unsigned long hook);
        if (auto* remove = Gtk<Remove>("g_signal_remove_emission_hook"))
            for (const auto& [signal, hook] : m_hooks)
                remove(signal, hook);
        Keep(nullptr);
    }
    DragWatch(const DragWatch&) = delete;
    DragWatch& operator=(const DragWatch&) = delete;

    bool Watching() const { return m_hooks.size() == 3; }
    int Begun() const { return m_begun; }
    int Ended() const { return m_ended; }
    // Where on the screen the latest drag's last drop target was told the
    // pointer is; none before a drop target has been told.
    std::optional<wxPoint> LastMotion() const { return m_lastMotion; }
    // Whether a release now would drop rather than cancel: the latest drag
    // has a drop window, and its target answered the source with an action.
    bool WouldDrop() const
    {
        using Action = int(void* context);
        using DestWindow = void*(void* context);
        auto* action = Gtk<Action>("gdk_drag_context_get_selected_action");
        auto* dest = Gtk<DestWindow>("gdk_drag_context_get_dest_window");
        return m_context && action && dest && action(m_context) != 0 && dest(m_context);
    }

private:
    using EmissionHook = int(void* hint, unsigned count, const SignalValue* values, void* watch);

    void Hook(const char* signal, EmissionHook* hook)
    {
        using TypeOf = unsigned long();
        using Lookup = unsigned(const char* name, unsigned long type);
        using AddHook = unsigned long(unsigned signal, unsigned detail, EmissionHook* hook,
                                      void* data, void (*destroy)(void*));
        auto* widgetType = Gtk<TypeOf>("gtk_widget_get_type");
        auto* lookup = Gtk<Lookup>("g_signal_lookup");
        auto* add = Gtk<AddHook>("g_signal_add_emission_hook");
        const unsigned id = widgetType && lookup ? lookup(signal, widgetType()) : 0;
        if (id && add)
            m_hooks.emplace_back(id, add(id, 0, hook, this, nullptr));
    }
    static void* ObjectOf(const SignalValue& value)
    {
        using GetObject = void*(const SignalValue* value);
        auto* get = Gtk<GetObject>("g_value_get_object");
        return get ? get(&value) : nullptr;
    }
    // Holds the drag's context, which outlives the drag only while held.
    void Keep(void* context)
    {
        using Reference = void*(void* object);
        using Release = void(void* object);
        auto* ref = Gtk<Reference>("g_object_ref");
        auto* unref = Gtk<Release>("g_object_unref");
        if (context && ref)
            ref(context);
        if (m_context && unref)
            unref(m_context);
        m_context = context;
    }
    static int OnBegin(void*, unsigned, const SignalValue* values, void* data)
    {
        auto* watch = static_cast<DragWatch*>(data);
        ++watch->m_begun;
        watch->m_lastMotion.reset();
        watch->Keep(ObjectOf(values[1]));
        return 1;
    }
    static int OnEnd(void*, unsigned, const SignalValue*, void* data)
    {
        ++static_cast<DragWatch*>(data)->m_ended;
        return 1;
    }
    // A drop target's widget is told the pointer's place relative to its
    // allocation, which lies in the widget's own window or, for a widget
    // without one, in its parent's.
    static int OnMotion(void*, unsigned, const SignalValue* values, void* data)
    {
        struct Allocation {
            int x, y, width, height;
        } allocation{};
        using GetInt = int(const SignalValue* value);
        using GetWindow = void*(void* widget);
        using Origin = int(void* window, int* x, int* y);
        using HasWindow = int(void* widget);
        using GetAllocation = void(void* widget, Allocation* allocation);
        auto* getInt = Gtk<GetInt>("g_value_get_int");
        auto* getWindow = Gtk<GetWindow>("gtk_widget_get_window");
        auto* origin = Gtk<Origin>("gdk_window_get_origin");
        auto* hasWindow = Gtk<HasWindow>("gtk_widget_get_has_window");
        auto* getAllocation = Gtk<GetAllocation>("gtk_widget_get_allocation");
        void* widget = ObjectOf(values[0]);
        void* window = widget && getWindow ? getWindow(widget) : nullptr;
        if (!window || !getInt || !origin || !hasWindow || !getAllocation)
            return 1;
        wxPoint at;
        origin(window, &at.x, &at.y);
        if (!hasWindow(widget)) {
            getAllocation(widget, &allocation);
            at += wxPoint(allocation.x, allocation.y);
        }
        static_cast<DragWatch*>(data)->m_lastMotion =
            at + wxPoint(getInt(&values[2]), getInt(&values[3]));
        return 1;
    }

    std::vector<std::pair<unsigned, unsigned long>> m_hooks;
    int m_begun = 0;
    int m_ended = 0;
    void* m_context = nullptr;
    std::optional<wxPoint> m_lastMotion;
};

// The pointer, its left button and keys through XTest on the toolkit's own
// connection to the display. Unlike wxUIActionSimulator it handles no
// events itself: the program takes them when it comes to them, as it takes
// a user's, and a step that sends them never finds itself inside the
// toolkit's drag loop.
class XTestInput {
public:
    bool Ready() const { return m_display && m_motion && m_button && m_key && m_flush; }
    void Move(const wxPoint& to) const
    {
        m_motion(m_display, -1, to.x, to.y, 0);
        m_flush(m_display);
    }
    void Button(bool down) const
    {
        m_button(m_display, 1, down, 0);
        m_flush(m_display);
    }
    void Escape() const
    {
        using KeysymToKeycode = unsigned char(void* display, unsigned long keysym);
        auto* keycode = Gtk<KeysymToKeycode>("XKeysymToKeycode");
        constexpr unsigned long EscapeKeysym = 0xff1b;
        if (!keycode)
            return;
        for (int down : {1, 0})
            m_key(m_display, keycode(m_display, EscapeKeysym), down, 0);
        m_flush(m_display);
    }

private:
    using GetDisplay = void*();
    using Motion = int(void* display, int screen, int x, int y, unsigned long delay);
    using Press = int(void* display, unsigned button, int down, unsigned long delay);
    using Flush = int(void* display);
    static void* Display()
    {
        auto* display = Gtk<GetDisplay>("gdk_x11_get_default_xdisplay");
        return display ? display() : nullptr;
    }
    void* m_display = Display();
    Motion* m_motion = Gtk<Motion>("XTestFakeMotionEvent");
    Press* m_button = Gtk<Press>("XTestFakeButtonEvent");
    Press* m_key = Gtk<Press>("XTestFakeKeyEvent");
    Flush* m_flush = Gtk<Flush>("XFlush");
};

// Counts the left button's releases that reach the program's windows.
class ReleaseCount : public wxEventFilter {
public:
    ReleaseCount() { wxEvtHandler::AddFilter(this); }
    ~ReleaseCount() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_LEFT_UP)
            ++count;
        return Event_Skip;
    }
    int count = 0;
};

// A step of RunChained: true once done, false to be asked again shortly.
using ChainedStep = std::function<bool()>;

// Runs the steps in order from one timer, each intervalMs after the one
// before has run; a step not yet done runs again a moment later. Whether
// they all ran within 30 s.
bool RunChained(const std::vector<ChainedStep>& steps, int intervalMs)
{
    constexpr int AgainMs = 10;
    size_t next = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!steps[next]())
            timer.StartOnce(AgainMs);
        else if (++next < steps.size())
            timer.StartOnce(intervalMs);
    });
    if (!steps.empty())
        timer.StartOnce(intervalMs);
    const bool all = WaitFor([&] { return next == steps.size(); }, 30000);
    timer.Stop();
    return all;
}

// A step that is done once done() holds, or once the milliseconds from its
// first run have passed; then it runs timedOut, which says whether to give
// up (else it waits as long again).
ChainedStep Awaiting(std::function<bool()> done, int milliseconds,
                     std::function<bool()> timedOut)
{
    return [done, milliseconds, timedOut, deadline = std::optional<wxLongLong>()]() mutable {
        if (done())
            return true;
        const wxLongLong now = wxGetLocalTimeMillis();
        if (!deadline)
            deadline = now + milliseconds;
        if (now < *deadline)
            return false;
        deadline.reset();
        return timedOut();
    };
}

std::string PointText(const std::optional<wxPoint>& point)
{
    return point ? wxString::Format("(%d, %d)", point->x, point->y).utf8_string() : "nowhere";
}

}  // namespace

void DragForReal(const wxPoint& from, const std::vector<wxPoint>& path, int intervalMs,
                 int clicksFirst)
{
    // Long beside the stalls of a loaded machine (a quarter of a second),
    // short beside the test's own time limit.
    constexpr int WaitMs = 5000;
    const DragWatch drags;
    const XTestInput input;
    ASSERT_TRUE(drags.Watching()) << "GTK's drag signals cannot be watched";
    ASSERT_TRUE(input.Ready()) << "XTest cannot be reached";
    const ReleaseCount releases;
    const wxPoint end = path.empty() ? from : path.back();

    std::vector<ChainedStep> steps{[&] {
        input.Move(from);
        return true;
    }};
    for (int i = 0; i < clicksFirst; ++i)
        steps.push_back([&] {
            input.Button(true);
            input.Button(false);
            return true;
        });
    steps.push_back([&] {
        input.Button(true);
        return true;
    });
    for (const wxPoint& at : path)
        steps.push_back([&input, at] {
            input.Move(at);
            return true;
        });
    steps.push_back(Awaiting(
        [&] { return drags.Begun() > 0 && drags.LastMotion() == end && drags.WouldDrop(); },
        WaitMs, [&] {
            if (drags.Begun() == 0)
                ADD_FAILURE() << "the drag never began";
            else if (drags.LastMotion() != end)
                ADD_FAILURE() << "no drop target answered the drag at " << PointText(end)
                              << "; the last was told " << PointText(drags.LastMotion());
            else
                ADD_FAILURE() << "the drop target at " << PointText(end) << " refused the drag";
            return true;
        }));
    int releasesBefore = 0;
    steps.push_back([&] {
        releasesBefore = releases.count;
        input.Button(false);
        return true;
    });
    // Once the drag has ended, or the program has had the release with no
    // drag begun, no drag can begin that would wait for another.
    int tries = 0;
    steps.push_back(Awaiting(
        [&] {
            return drags.Begun() > 0 ? drags.Ended() == drags.Begun()
                                     : releases.count > releasesBefore;
        },
        WaitMs, [&] {
            if (tries++ == 0)
                ADD_FAILURE() << "the drag did not end at the release";
            input.Button(false);
            input.Escape();
            return tries == 3;
        }));
    EXPECT_TRUE(RunChained(steps, intervalMs)) << "the drag's steps did not all run within 30 s";
    HandleEventsFor(200);
}

std::vector<wxPoint> StraightPath(const wxPoint& from, const wxPoint& to)
{
    const wxPoint way = to - from;
    const int moves = static_cast<int>(std::hypot(way.x, way.y) / 10) + 1;
    std::vector<wxPoint> path;
    for (int k = 1; k <= moves; ++k)
        path.push_back(from + way * k / moves);
    return path;
}

std::string ShownToolTip(wxWindow* window)
{
    return GtkToolTip(window ? window->GetConnectWidget() : nullptr);
}

std::vector<std::string> ToolTips(const wxToolBar* bar)
{
    using Count = int(void* toolbar);
    using Nth = void*(void* toolbar, int n);
    using GetChild = void*(void* bin);
    auto* count = Gtk<Count>("gtk_toolbar_get_n_items");
    auto* nth = Gtk<Nth>("gtk_toolbar_get_nth_item");
    auto* child = Gtk<GetChild>("gtk_bin_get_child");
    void* toolbar = bar ? bar->GetHandle() : nullptr;
    // The tool bar may sit in a box of its own.
    if (child && IsGtk(toolbar, "gtk_bin_get_type"))
        toolbar = child(toolbar);
    if (!count || !nth || !child || !IsGtk(toolbar, "gtk_toolbar_get_type"))
        return {"no GTK tool bar"};
    std::vector<std::string> tips;
    for (int i = 0; i < count(toolbar); ++i) {
        void* item = nth(toolbar, i);
        if (IsGtk(item, "gtk_separator_tool_item_get_type"))
            continue;
        // A tool item keeps its tip on the button inside it.
        void* button = child(item);
        tips.push_back(GtkToolTip(button ? button : item));
    }
    return tips;
}

std::string ShownText(wxWindow* label)
{
    void* widget = label ? label->GetHandle() : nullptr;
    std::string text = GtkLabelText(widget);
    using Allocated = int(void* widget);
    using Preferred = void(void* widget, int* minimum, int* natural);
    using PreferredFor = void(void* widget, int width, int* minimum, int* natural);
    auto* width = Gtk<Allocated>("gtk_widget_get_allocated_width");
    auto* height = Gtk<Allocated>("gtk_widget_get_allocated_height");
    auto* neededWidth = Gtk<Preferred>("gtk_widget_get_preferred_width");
    auto* neededHeight = Gtk<PreferredFor>("gtk_widget_get_preferred_height_for_width");
    if (text.empty() || !width || !height || !neededWidth || !neededHeight)
        return text;
    // A label given less room than its text needs shows the text cut off at
    // its edges: a "_" below the line, the ends of a long name.
    const wxSize room(width(widget), height(widget));
    wxSize needed;
    int natural = 0;
    neededWidth(widget, &needed.x, &natural);
    neededHeight(widget, room.x, &needed.y, &natural);
    if (room.x < needed.x || room.y < needed.y)
        text += wxString::Format(" [cut off: %dx%d for %dx%d]", room.x, room.y, needed.x,
                                 needed.y)
                    .utf8_string();
    return text;
}

std::string ShownText(wxMenuItem* item)
{
    using GetChild = void*(void* bin);
    auto* getChild = Gtk<GetChild>("gtk_bin_get_child");
    if (!item || !item->GetMenuItem() || !getChild)
        return {};
    return GtkLabelText(getChild(item->GetMenuItem()));
}

bool GiveDisplayFocus(wxWindow* window)
{
    using GetWindow = void*(void* widget);
    using GetXid = unsigned long(void* gdkWindow);
    using GetDisplay = void*();
    using SetInputFocus = int(void* display, unsigned long window, int revertTo, unsigned long time);
    using Sync = int(void* display, int discard);
    auto* getWindow = Gtk<GetWindow>("gtk_widget_get_window");
    auto* getXid = Gtk<GetXid>("gdk_x11_window_get_xid");
    auto* getDisplay = Gtk<GetDisplay>("gdk_x11_get_default_xdisplay");
    auto* setInputFocus = Gtk<SetInputFocus>("XSetInputFocus");
    auto* sync = Gtk<Sync>("XSync");
    wxWindow* top = wxGetTopLevelParent(window);
    void* gdkWindow = top && getWindow ? getWindow(top->GetHandle()) : nullptr;
    if (!gdkWindow || !getXid || !getDisplay || !setInputFocus || !sync)
        return false;
    constexpr int RevertToParent = 2;
    constexpr unsigned long CurrentTime = 0;
    setInputFocus(getDisplay(), getXid(gdkWindow), RevertToParent, CurrentTime);
    sync(getDisplay(), 0);
    // The toolkit hears of it as a focus change of its own.
    return WaitFor([top] {
        const wxWindow* focus = wxWindow::FindFocus();
        return focus && wxGetTopLevelParent(const_cast<wxWindow*>(focus)) == top;
    }, 2000);
}

bool SaveScreenshot(wxWindow* window, const wxString& name)
{
    return Screenshot(window, name).IsOk();
}

wxRect RectInPicture(wxWindow* window, wxWindow* top)
{
    wxRect rect = window->GetScreenRect();
    rect.Offset(-top->GetScreenPosition());
    return rect;
}

std::string ColourText(const wxColour& colour)
{
    return colour.GetAsString(wxC2S_CSS_SYNTAX).utf8_string();
}

std::string ColourAt(const wxImage& picture, wxPoint point)
{
    if (!picture.IsOk() || point.x < 0 || point.y < 0 || point.x >= picture.GetWidth() ||
        point.y >= picture.GetHeight())
        return "none";
    return ColourText(wxColour(picture.GetRed(point.x, point.y),
                               picture.GetGreen(point.x, point.y),
                               picture.GetBlue(point.x, point.y)));
}

wxImage Screenshot(wxWindow* window, const wxString& name)
{
    window->Show();
    window->Raise();
    window->Layout();
    // Let GTK allocate the sizes that changed.
    for (int i = 0; i < 20; ++i) {
        wxYield();
        wxMilliSleep(5);
    }
    // The window draws itself into an image through GTK (reached by name,
    // as the toolkit has loaded it): the screen itself may lag behind.
    using CreateSurface = void*(int format, int width, int height);
    using CreateContext = void*(void* surface);
    using Draw = void(void* widget, void* context);
    using WritePng = int(void* surface, const char* file);
    using Release = void(void* object);
    auto* createSurface =
        reinterpret_cast<CreateSurface*>(dlsym(RTLD_DEFAULT, "cairo_image_surface_create"));
    auto* createContext = reinterpret_cast<CreateContext*>(dlsym(RTLD_DEFAULT, "cairo_create"));
    auto* draw = reinterpret_cast<Draw*>(dlsym(RTLD_DEFAULT, "gtk_widget_draw"));
    auto* writePng =
        reinterpret_cast<WritePng*>(dlsym(RTLD_DEFAULT, "cairo_surface_write_to_png"));
    auto* destroyContext = reinterpret_cast<Release*>(dlsym(RTLD_DEFAULT, "cairo_destroy"));
    auto* destroySurface = reinterpret_cast<Release*>(dlsym(RTLD_DEFAULT, "cairo_surface_destroy"));
    if (!(createSurface && createContext && draw && writePng && destroyContext && destroySurface))
        return {};
    const wxSize size = window->GetSize();
    constexpr int ArgbFormat = 0;
    void* surface = createSurface(ArgbFormat, size.x, size.y);
    void* context = createContext(surface);
    draw(window->GetHandle(), context);
    std::filesystem::create_directories(VELMORA_TEST_OUTPUT_DIR);
    const std::string file = std::string(VELMORA_TEST_OUTPUT_DIR) + "/" + name.ToStdString() + ".png";
    const bool written = writePng(surface, file.c_str()) == 0;
    destroyContext(context);
    destroySurface(surface);
    if (!written)
        return {};
    wxLogNull quiet;
    return wxImage(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG);
}
