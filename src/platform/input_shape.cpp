#include "platform/input_shape.h"

#include "platform/desktop_x11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <vector>

namespace osbn::platform {
namespace {

bool have_shape(Display* d) {
    int event_base = 0, error_base = 0;
    return XShapeQueryExtension(d, &event_base, &error_base);
}

}  // namespace

bool set_input_region(unsigned long window, const QRegion& region) {
    Display* d = desktop_display();
    if (!d || window == 0 || !have_shape(d)) return false;
    std::vector<XRectangle> rects;
    for (const QRect& r : region) {
        rects.push_back(XRectangle{static_cast<short>(r.x()), static_cast<short>(r.y()),
                                   static_cast<unsigned short>(r.width()), static_cast<unsigned short>(r.height())});
    }
    XShapeCombineRectangles(d, window, ShapeInput, 0, 0, rects.data(), int(rects.size()), ShapeSet, Unsorted);
    XFlush(d);
    return true;
}

bool reset_input_region(unsigned long window) {
    Display* d = desktop_display();
    if (!d || window == 0 || !have_shape(d)) return false;
    XShapeCombineMask(d, window, ShapeInput, 0, 0, None, ShapeSet);
    XFlush(d);
    return true;
}

std::optional<QRegion> input_region(unsigned long window) {
    Display* d = desktop_display();
    if (!d || window == 0 || !have_shape(d)) return std::nullopt;
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(d, window, ShapeInput, &count, &ordering);
    QRegion out;
    for (int i = 0; i < count; ++i) out += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    if (rects) XFree(rects);
    return out;
}

}  // namespace osbn::platform
