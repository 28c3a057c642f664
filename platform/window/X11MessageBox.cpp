/*
 * Draws a question with Xlib and Xft and turns keys and clicks into an answer. ask() holds a
 * process-wide lock, fetches the kept connection and lets a BoxWindow live for one question: the
 * constructor opens fonts, wraps the text and maps the window, run() handles events until an
 * answer is set, and the destructor removes the window. Xlib's handlers report a broken connection
 * through one shared flag, which the event loops, the destructor and ask() test. The layout is
 * computed once, and painting and hit testing both read its results.
 */
#include "platform/window/X11MessageBox.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

namespace platform {
namespace {

// Geometry of the box, in pixels.
constexpr int kMargin = 22;
constexpr int kIconSize = 32;
// 22 + 32 + 16 = 70: the text column starts 16 pixels to the right of the sign.
constexpr int kTextLeft = kMargin + kIconSize + 16;
constexpr int kMaxTextWidth = 480;
// The limits apply to the text column, not the window, which adds 70 on the left and 22 on the
// right: a short message gives a window 260 + 92 = 352 wide.
constexpr int kMinTextWidth = 260;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 8;
constexpr int kStripHeight = 52;

// Xlib reports a broken connection through process-wide handlers whose
// default ends the process; the box instead gives up on the display.
std::atomic<bool> connectionBroken{false};

// Xlib's default handler would end the process on any failed request, for instance when
// XSetInputFocus() meets a window that is not viewable. Xlib ignores the returned value.
int ignoreProtocolError(Display*, XErrorEvent*) {
    return 0;
}

int noteBrokenConnection(Display*) {
    connectionBroken = true;
    return 0;
}

// Xlib calls this after the I/O error handler has returned. The default exits the process, so
// noteBrokenConnection() alone could not keep it running.
void keepRunningAfterBrokenConnection(Display*, void*) {
    connectionBroken = true;
}

// Turns UTF-8 into code points, so that wrapping and font choice can work on one character at a
// time. Malformed input never fails: each byte that starts no valid sequence becomes one U+FFFD
// and decoding resumes at the next byte, so a text cut off after E4 B8 gives two of them.
std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the sequence length; 0 marks a byte that cannot
        // start one. For C3 A9 the lead gives length 2 and the bits 3, and the loop below makes (3
        // << 6) | 0x29 = 0xE9.
        int length = lead < 0x80         ? 1
                     : (lead >> 5) == 6  ? 2
                     : (lead >> 4) == 14 ? 3
                     : (lead >> 3) == 30 ? 4
                                         : 0;
        char32_t code = length == 1   ? lead
                        : length == 2 ? lead & 0x1F
                        : length == 3 ? lead & 0x0F
                                      : lead & 0x07;
        // The length is checked against the end of the text before any following byte is read.
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Surrogates and values above 0x10FFFF are not characters, even when their bytes are well
        // formed.
        if (!valid || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        out += code;
        i += static_cast<std::size_t>(length);
    }
    return out;
}

// Ideographs and other wide characters: a line may break before and after
// each of them, as they are written without spaces.
bool isWide(char32_t c) {
    // For example U+4E2D lies in the first range, while Latin letters lie in none.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

// A button and the top left corner of its rectangle, in window coordinates. layOut() fills in x
// and y; the size is the same for all buttons.
struct Button {
    PromptAnswer answer = PromptAnswer::Ok;
    std::u32string label;
    int x = 0;
    int y = 0;
};

// One question on the screen. It borrows the display, which must outlive it, and owns the fonts,
// the text colour, the Xft drawing surface and the window. The caller checks usable() before
// run(), because without a font no window is made.
class BoxWindow {
public:
    // The order matters: layOut() measures with the fonts, and create() needs the size that
    // layOut() computes.
    BoxWindow(Display* display, const PromptMessage& message)
        : display_(display), screen_(DefaultScreen(display)) {
        openFonts();
        if (message.buttons == PromptButtons::RetryCancel) {
            // Listed from left to right. The first one has the focus at the start, so Enter
            // answers Retry.
            buttons_ = {{PromptAnswer::Retry, U"Retry"}, {PromptAnswer::Cancel, U"Cancel"}};
            escapeAnswer_ = PromptAnswer::Cancel;
        } else {
            buttons_ = {{PromptAnswer::Ok, U"OK"}};
            escapeAnswer_ = PromptAnswer::Ok;
        }
        // fontFor() falls back to the first font, so nothing may be measured or drawn when no font
        // could be opened.
        if (!fonts_.empty()) {
            layOut(decodeUtf8(message.text));
            create(message.caption);
        }
    }
    ~BoxWindow() {
        if (connectionBroken) {
            return;  // the display is unusable; the process exits soon enough
        }
        if (draw_ != nullptr) {
            XftDrawDestroy(draw_);
        }
        XftColorFree(display_, DefaultVisual(display_, screen_), DefaultColormap(display_, screen_),
                     &textColor_);
        for (XftFont* font : fonts_) {
            XftFontClose(display_, font);
        }
        if (window_ != 0) {
            XDestroyWindow(display_, window_);
        }
    }
    BoxWindow(const BoxWindow&) = delete;
    BoxWindow& operator=(const BoxWindow&) = delete;
    BoxWindow(BoxWindow&&) = delete;
    BoxWindow& operator=(BoxWindow&&) = delete;

    bool usable() const { return window_ != 0; }

    // Returns the first answer that an event sets, or NotAsked when the connection breaks or
    // poll() fails.
    PromptAnswer run() {
        const int fd = ConnectionNumber(display_);
        while (!connectionBroken) {
            // Xlib may already have read events into its own queue, where poll() cannot see them.
            // The queue must be emptied before waiting, or the box could sleep with a key press
            // unhandled. XPending() also sends the buffered requests.
            while (!connectionBroken && XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                handle(event);
                if (answer_ != PromptAnswer::NotAsked) {
                    return answer_;
                }
            }
            pollfd wait{fd, POLLIN, 0};
            // Waits without a time limit. A signal only sends the loop round again.
            if (poll(&wait, 1, -1) < 0 && errno != EINTR) {
                break;
            }
        }
        return PromptAnswer::NotAsked;
    }

private:
    void openFonts() {
        // The first font carries Latin text; the second is chosen for its
        // Chinese coverage and fills in what the first lacks.
        for (const char* pattern :
             {"sans-serif:pixelsize=15", "sans-serif:lang=zh-cn:pixelsize=15"}) {
            if (XftFont* font = XftFontOpenName(display_, screen_, pattern)) {
                fonts_.push_back(font);
            }
        }
        XftColorAllocName(display_, DefaultVisual(display_, screen_),
                          DefaultColormap(display_, screen_), "#1b1b1b", &textColor_);
        // The largest ascent and height of the fonts are used, so lines that mix them share a
        // baseline and keep an even spacing. Each line gets 3 extra pixels.
        for (XftFont* font : fonts_) {
            ascent_ = std::max(ascent_, font->ascent);
            lineHeight_ = std::max(lineHeight_, font->ascent + font->descent + 3);
        }
    }

    // The first font that has the character wins, so the order in fonts_ is the order of
    // preference. A character that none has is left to the first font, which must exist.
    XftFont* fontFor(char32_t c) const {
        for (XftFont* font : fonts_) {
            if (XftCharExists(display_, font, static_cast<FcChar32>(c))) {
                return font;
            }
        }
        return fonts_.front();
    }

    // The distance to the next character's origin, not the width of the ink, so a space counts
    // too.
    int advance(char32_t c) const {
        XGlyphInfo extents{};
        const auto code = static_cast<FcChar32>(c);
        XftTextExtents32(display_, fontFor(c), &code, 1, &extents);
        return extents.xOff;
    }

    int width(const std::u32string& text) const {
        int total = 0;
        for (char32_t c : text) {
            total += advance(c);
        }
        return total;
    }

    static std::u32string trimmed(std::u32string text) {
        while (!text.empty() && text.back() == U' ') {
            text.pop_back();
        }
        return text;
    }

    // Greedy wrapping: break after spaces and slashes and around wide
    // characters; a run without any break opportunity (a long path) breaks
    // where it reaches the edge.
    void wrapParagraph(const std::u32string& text) {
        // start is the first character of the current line, breakAt the index where the next line
        // may begin, and lineWidth the width of the characters from start up to i. A breakAt not
        // greater than start means that no break was found yet.
        std::size_t start = 0;
        std::size_t breakAt = 0;
        int lineWidth = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (isWide(text[i]) && i > start) {
                breakAt = i;
            }
            const int charWidth = advance(text[i]);
            // A space may run past the edge, as it is trimmed from the end of the line. Requiring
            // i > start puts at least one character on each line, so even a character wider than
            // the limit makes progress.
            if (lineWidth + charWidth > kMaxTextWidth && i > start && text[i] != U' ') {
                const std::size_t end = breakAt > start ? breakAt : i;
                lines_.push_back(trimmed(text.substr(start, end - start)));
                start = end;
                // Spaces at the break would otherwise indent the new line.
                while (start < i && text[start] == U' ') {
                    ++start;
                }
                // The characters between the break and i move to the new line, so their width must
                // be counted again before the current one is added.
                lineWidth = width(text.substr(start, i - start));
                breakAt = 0;
            }
            lineWidth += charWidth;
            // A slash after a space or at the start of a line gives no break, so the leading slash
            // of a path stays with its first name: "see /usr/lib" may break after "see " and after
            // "/usr/".
            const bool pathSeparator = text[i] == U'/' && i > start && text[i - 1] != U' ';
            if (text[i] == U' ' || pathSeparator || isWide(text[i])) {
                breakAt = i + 1;
            }
        }
        // Also runs for an empty paragraph, which adds an empty line: "a\n\nb" takes three lines.
        lines_.push_back(trimmed(text.substr(start)));
    }

    void layOut(const std::u32string& text) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = text.find(U'\n', start);
            wrapParagraph(text.substr(start, end == std::u32string::npos ? end : end - start));
            if (end == std::u32string::npos) {
                break;
            }
            start = end + 1;
        }
        textWidth_ = kMinTextWidth;
        for (const std::u32string& line : lines_) {
            textWidth_ = std::max(textWidth_, width(line));
        }
        const int textHeight = static_cast<int>(lines_.size()) * lineHeight_;
        width_ = kTextLeft + textWidth_ + kMargin;
        height_ = kMargin + std::max(kIconSize, textHeight) + kMargin + kStripHeight;
        // Buttons are placed from the right edge leftwards, hence the reverse loop. In a window
        // 352 wide, Cancel gets x = 352 - 12 - 96 = 244 and Retry 244 - 104 = 140.
        int x = width_ - 12 - kButtonWidth;
        for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it) {
            it->x = x;
            it->y = height_ - kStripHeight + (kStripHeight - kButtonHeight) / 2;
            x -= kButtonWidth + kButtonGap;
        }
    }

    Atom atom(const char* name) const { return XInternAtom(display_, name, False); }

    // Makes the window, describes it to the window manager and maps it. The properties are set
    // before mapping because a window manager reads them when the window is mapped.
    void create(const std::string& caption) {
        // The values follow the order of the fields in Colors, so the two must change together.
        colors_ = {pixel("#ffffff"), pixel("#f0f0f0"), pixel("#c42b1c"), pixel("#e1e1e1"),
                   pixel("#cce4f7"), pixel("#adadad"), pixel("#0067c0")};
        // Centred on the screen: 352 pixels on a screen 1920 wide start at 784. A box larger than
        // the screen starts at 0, so its top left corner stays visible.
        const int x = std::max(0, (DisplayWidth(display_, screen_) - width_) / 2);
        const int y = std::max(0, (DisplayHeight(display_, screen_) - height_) / 2);
        window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen_), x, y,
                                      static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                                      0, 0, colors_.white);
        // Selected before mapping, or the first Expose and MapNotify could be missed.
        // StructureNotifyMask is what brings MapNotify.
        XSelectInput(display_, window_,
                     ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                         StructureNotifyMask);

        XSizeHints* size = XAllocSizeHints();
        size->flags = PPosition | PMinSize | PMaxSize;
        size->x = x;
        size->y = y;
        // Equal minimum and maximum ask the window manager for a fixed size, as the layout is
        // never computed again.
        size->min_width = size->max_width = width_;
        size->min_height = size->max_height = height_;
        XWMHints* hints = XAllocWMHints();
        hints->flags = InputHint | StateHint;
        hints->input = True;
        hints->initial_state = NormalState;
        XClassHint* classHint = XAllocClassHint();
        std::string name = "message-box";
        classHint->res_name = name.data();
        classHint->res_class = name.data();
        Xutf8SetWMProperties(display_, window_, caption.c_str(), caption.c_str(), nullptr, 0, size,
                             hints, classHint);
        XFree(size);
        XFree(hints);
        XFree(classHint);

        const Atom utf8 = atom("UTF8_STRING");
        // With format 8 the length counts bytes, without a terminating zero.
        XChangeProperty(display_, window_, atom("_NET_WM_NAME"), utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(caption.data()),
                        static_cast<int>(caption.size()));
        // Xlib reads format 32 data as an array of long, even where long has 64 bits, so this must
        // not be an int. The atoms below fit because Atom is an unsigned long.
        const long pid = getpid();
        XChangeProperty(display_, window_, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        const Atom above = atom("_NET_WM_STATE_ABOVE");
        XChangeProperty(display_, window_, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&above), 1);
        const Atom dialog = atom("_NET_WM_WINDOW_TYPE_DIALOG");
        XChangeProperty(display_, window_, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&dialog), 1);
        // With this protocol a close request arrives as a ClientMessage that handle() can answer.
        // Without it the window manager may cut the whole connection, which is meant to serve
        // later boxes too.
        deleteWindow_ = atom("WM_DELETE_WINDOW");
        XSetWMProtocols(display_, window_, &deleteWindow_, 1);

        draw_ = XftDrawCreate(display_, window_, DefaultVisual(display_, screen_),
                              DefaultColormap(display_, screen_));
        // This GC belongs to the display and is shared, so the destructor does not free it and
        // paint() sets the line attributes back after changing them.
        gc_ = DefaultGC(display_, screen_);
        XMapRaised(display_, window_);
        XFlush(display_);
    }

    // Falls back to black when the name cannot be parsed or the colour cannot be allocated.
    unsigned long pixel(const char* colorName) const {
        XColor color{};
        const Colormap map = DefaultColormap(display_, screen_);
        if (XParseColor(display_, map, colorName, &color) == 0 ||
            XAllocColor(display_, map, &color) == 0) {
            return BlackPixel(display_, screen_);
        }
        return color.pixel;
    }

    void drawText(const std::u32string& text, int x, int baseline) {
        std::size_t start = 0;
        while (start < text.size()) {
            XftFont* font = fontFor(text[start]);
            std::size_t end = start + 1;
            while (end < text.size() && fontFor(text[end]) == font) {
                ++end;
            }
            const auto* chars = reinterpret_cast<const FcChar32*>(text.data() + start);
            const int count = static_cast<int>(end - start);
            XftDrawString32(draw_, &textColor_, font, x, baseline, chars, count);
            XGlyphInfo extents{};
            XftTextExtents32(display_, font, chars, count, &extents);
            x += extents.xOff;
            start = end;
        }
    }

    // Repaints the whole window from the current state, so callers change focus_ or pressed_
    // first. The backgrounds are filled before the text, as smoothed glyphs drawn over themselves
    // would grow darker.
    void paint() {
        XSetForeground(display_, gc_, colors_.white);
        XFillRectangle(display_, window_, gc_, 0, 0, static_cast<unsigned>(width_),
                       static_cast<unsigned>(height_ - kStripHeight));
        XSetForeground(display_, gc_, colors_.strip);
        XFillRectangle(display_, window_, gc_, 0, height_ - kStripHeight,
                       static_cast<unsigned>(width_), kStripHeight);

        // The error sign: a red disc with a white cross.
        XSetForeground(display_, gc_, colors_.sign);
        // X measures arcs in 64ths of a degree, so this is a full circle.
        XFillArc(display_, window_, gc_, kMargin, kMargin, kIconSize, kIconSize, 0, 360 * 64);
        XSetForeground(display_, gc_, colors_.white);
        XSetLineAttributes(display_, gc_, 3, LineSolid, CapRound, JoinRound);
        // The cross runs from 32 to 44 in both directions, 10 pixels inside the edges of the sign.
        const int a = kMargin + 10;
        const int b = kMargin + kIconSize - 10;
        XDrawLine(display_, window_, gc_, a, a, b, b);
        XDrawLine(display_, window_, gc_, a, b, b, a);
        XSetLineAttributes(display_, gc_, 1, LineSolid, CapButt, JoinMiter);

        int baseline = kMargin + ascent_;
        for (const std::u32string& line : lines_) {
            drawText(line, kTextLeft, baseline);
            baseline += lineHeight_;
        }

        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            const Button& button = buttons_[i];
            XSetForeground(display_, gc_, i == pressed_ ? colors_.buttonPressed : colors_.button);
            XFillRectangle(display_, window_, gc_, button.x, button.y, kButtonWidth, kButtonHeight);
            const bool focused = i == focus_;
            XSetForeground(display_, gc_, focused ? colors_.focus : colors_.border);
            XSetLineAttributes(display_, gc_, focused ? 2 : 1, LineSolid, CapButt, JoinMiter);
            // XDrawRectangle() covers one pixel more than the width and height it is given, so 1
            // is taken off to match the filled area.
            XDrawRectangle(display_, window_, gc_, button.x, button.y, kButtonWidth - 1,
                           kButtonHeight - 1);
            XSetLineAttributes(display_, gc_, 1, LineSolid, CapButt, JoinMiter);
            const int labelX = button.x + (kButtonWidth - width(button.label)) / 2;
            const int labelBaseline = button.y + (kButtonHeight + ascent_) / 2 - 1;
            drawText(button.label, labelX, labelBaseline);
        }
        XFlush(display_);
    }

    // The right and lower edges are exclusive, and a point in the gap between two buttons gives
    // kNoButton.
    std::size_t buttonAt(int x, int y) const {
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            const Button& b = buttons_[i];
            if (x >= b.x && x < b.x + kButtonWidth && y >= b.y && y < b.y + kButtonHeight) {
                return i;
            }
        }
        return kNoButton;
    }

    // Either sets answer_, which ends run(), or moves the focus and repaints. Other keys do
    // nothing.
    void handleKey(XKeyEvent& key) {
        const KeySym symbol = XLookupKeysym(&key, 0);
        switch (symbol) {
            case XK_Escape:
                answer_ = escapeAnswer_;
                break;
            case XK_Return:
            case XK_KP_Enter:
            case XK_space:
                answer_ = buttons_[focus_].answer;
                break;
            case XK_Tab:
            case XK_Right:
                // Wraps from the last button to the first; with a single button the focus stays
                // where it is.
                focus_ = (focus_ + 1) % buttons_.size();
                paint();
                break;
            case XK_ISO_Left_Tab:
            case XK_Left:
                // The size is added first because the index is unsigned: from button 0 of 2, (0 +
                // 2 - 1) % 2 gives 1.
                focus_ = (focus_ + buttons_.size() - 1) % buttons_.size();
                paint();
                break;
            default:
                break;
        }
    }

    void handle(XEvent& event) {
        if (event.xany.window != window_) {
            return;  // left over from an earlier box on the same connection
        }
        switch (event.type) {
            case Expose:
                // The count tells how many Expose events are still to follow, so a series causes a
                // single repaint.
                if (event.xexpose.count == 0) {
                    paint();
                }
                break;
            case MapNotify:
                // Without a window manager nobody else gives the box the keyboard.
                XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
                break;
            case KeyPress:
                handleKey(event.xkey);
                break;
            case ButtonPress:
                if (event.xbutton.button == Button1) {
                    // A press only marks the button. The answer waits for the release, so the
                    // person can still change their mind by moving off it.
                    pressed_ = buttonAt(event.xbutton.x, event.xbutton.y);
                    paint();
                }
                break;
            case ButtonRelease:
                if (event.xbutton.button == Button1 && pressed_ != kNoButton) {
                    const std::size_t released = buttonAt(event.xbutton.x, event.xbutton.y);
                    // Releasing over another button or outside answers nothing.
                    if (released == pressed_) {
                        answer_ = buttons_[released].answer;
                    }
                    pressed_ = kNoButton;
                    paint();
                }
                break;
            case ClientMessage:
                // The first data word of the message names the protocol, so other client messages
                // are ignored.
                if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_) {
                    answer_ = escapeAnswer_;
                }
                break;
            default:
                break;
        }
    }

    // The largest size_t, which no button index reaches, so comparing it with an index in paint()
    // highlights nothing.
    static constexpr std::size_t kNoButton = static_cast<std::size_t>(-1);

    // Pixel values for the default colormap, filled once by create().
    struct Colors {
        unsigned long white = 0;
        unsigned long strip = 0;
        unsigned long sign = 0;
        unsigned long button = 0;
        unsigned long buttonPressed = 0;
        unsigned long border = 0;
        unsigned long focus = 0;
    };

    Display* display_;
    int screen_;
    std::vector<XftFont*> fonts_;
    XftColor textColor_{};
    int ascent_ = 0;
    int lineHeight_ = 0;
    std::vector<std::u32string> lines_;
    int textWidth_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<Button> buttons_;
    std::size_t focus_ = 0;
    std::size_t pressed_ = kNoButton;
    PromptAnswer escapeAnswer_ = PromptAnswer::Cancel;
    // NotAsked doubles as "no answer yet": run() goes on as long as it stands here.
    PromptAnswer answer_ = PromptAnswer::NotAsked;
    // Zero until create() has run, which is what usable() tests.
    Window window_ = 0;
    Atom deleteWindow_ = 0;
    XftDraw* draw_ = nullptr;
    GC gc_ = nullptr;
    Colors colors_;
};

}  // namespace

// Only stores the name; the server is first contacted in ask().
X11MessageBox::X11MessageBox(std::string displayName) : displayName_(std::move(displayName)) {
}

namespace {

// One connection per process, kept from box to box. Each box on a fresh
// connection (open, ask, close) aborted the process now and then on a busy
// machine: the new connection's Display, allocated where the one just closed
// had been, was found with its reply state overwritten ("Extra reply data
// still left in queue"), and neither a delayed reuse of freed memory nor
// connections kept open ever showed it. A kept connection is dropped only
// when it breaks (it is unusable then, and closing it is not safe).
std::mutex connectionMutex;
// Both are guarded by connectionMutex. The name tells whether the kept connection fits the next
// request.
Display* keptDisplay = nullptr;
std::string keptDisplayName;

// A usable connection to `name` with no events left over; nullptr when the
// server cannot be reached. Called with connectionMutex held.
Display* connectionTo(const std::string& name) {
    // The handlers apply to the whole process and stay installed after ask() returns.
    XSetErrorHandler(ignoreProtocolError);
    XSetIOErrorHandler(noteBrokenConnection);
    connectionBroken = false;
    if (keptDisplay != nullptr && keptDisplayName == name) {
        // The round trip to the server also shows whether the connection still works, as a failure
        // sets connectionBroken.
        XSync(keptDisplay, True);  // discards what earlier boxes left behind
        if (!connectionBroken) {
            return keptDisplay;
        }
        connectionBroken = false;  // that server went away: try anew
    } else if (keptDisplay != nullptr) {
        // A working connection to a different server is closed properly, unlike a broken one,
        // whose pointer is merely dropped.
        XCloseDisplay(keptDisplay);
    }
    keptDisplay = nullptr;
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr) {
        return nullptr;
    }
    // This handler is set per display, so each new connection needs it again.
    XSetIOErrorExitHandler(display, keepRunningAfterBrokenConnection, nullptr);
    keptDisplay = display;
    keptDisplayName = name;
    return display;
}

}  // namespace

PromptAnswer X11MessageBox::ask(const PromptMessage& message) {
    // Held until the answer is there, so a second thread waits for the whole box. It also keeps
    // connectionBroken and the kept connection to one user at a time.
    std::lock_guard<std::mutex> lock(connectionMutex);
    Display* display = connectionTo(displayName_);
    if (display == nullptr) {
        return PromptAnswer::NotAsked;
    }
    PromptAnswer answer = PromptAnswer::NotAsked;
    {
        // The inner scope makes the destructor queue the window's removal before the flush below
        // sends it.
        BoxWindow box(display, message);
        if (box.usable()) {
            answer = box.run();
        }
    }
    if (connectionBroken) {
        // Forgotten without being closed, so the next ask() opens a new connection.
        keptDisplay = nullptr;
    } else {
        XFlush(display);  // the window is gone from the screen before ask() returns
    }
    return answer;
}

}  // namespace platform
