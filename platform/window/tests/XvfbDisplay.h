#pragma once

#include <string>

#include "platform/process/Process.h"

namespace platform::testing {

// A private X server (Xvfb) for one test: started on a free display number
// that the server picks itself, ended with the object. available() is false
// when Xvfb is not installed or does not come up.
class XvfbDisplay {
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;
    XvfbDisplay(XvfbDisplay&&) = delete;
    XvfbDisplay& operator=(XvfbDisplay&&) = delete;

    bool available() const { return !name_.empty(); }
    // The DISPLAY value, e.g. ":12".
    const std::string& name() const { return name_; }
    // Saves the whole screen as a PNG file (xwd and ImageMagick's convert).
    bool screenshot(const std::string& pngPath) const;

private:
    Process server_;
    std::string name_;
};

}  // namespace platform::testing
