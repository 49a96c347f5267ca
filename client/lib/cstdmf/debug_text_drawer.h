#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cstdmf/matrix.h"
#include "cstdmf/vector3.h"

// The native record of a script debug text: each script object owns one, and
// every live record is on one process-wide list in creation order. Records
// are made, destroyed and passed over on one thread (the list has no lock).
class PyDebugTextDrawer {
public:
    PyDebugTextDrawer();
    ~PyDebugTextDrawer();
    PyDebugTextDrawer(const PyDebugTextDrawer&) = delete;
    PyDebugTextDrawer& operator=(const PyDebugTextDrawer&) = delete;

    // May hold several lines separated by '\n'.
    std::string text;
    Vector3 position;
    Vector3 offset;
    // position is a screen position rather than a world position.
    bool inScreenSpace = false;
    // position marks the top of the text block rather than its bottom.
    bool isOriginAtTop = true;

    using VisibleTextVisitor =
        std::function<void(const PyDebugTextDrawer& record, const std::vector<std::string_view>& lines)>;

    // The frame pass: every record in list order whose text is visible (in
    // screen space, or in front of the camera of viewProjection) has its text
    // split into lines and handed to visit. The pass itself draws nothing.
    static void drawAll(const Matrix& viewProjection, const VisibleTextVisitor& visit = {});

    static const std::vector<PyDebugTextDrawer*>& liveRecords();
};
