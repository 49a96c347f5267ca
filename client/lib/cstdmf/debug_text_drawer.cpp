#include "cstdmf/debug_text_drawer.h"

#include <algorithm>

#include "cstdmf/matrix_math.h"

namespace {

std::vector<PyDebugTextDrawer*>& debugTextDrawers()
{
    static std::vector<PyDebugTextDrawer*> records;
    return records;
}

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

} // namespace

PyDebugTextDrawer::PyDebugTextDrawer()
{
    debugTextDrawers().push_back(this);
}

PyDebugTextDrawer::~PyDebugTextDrawer()
{
    auto& records = debugTextDrawers();
    records.erase(std::find(records.begin(), records.end(), this));
}

const std::vector<PyDebugTextDrawer*>& PyDebugTextDrawer::liveRecords()
{
    return debugTextDrawers();
}

void PyDebugTextDrawer::drawAll(const Matrix& viewProjection, const VisibleTextVisitor& visit)
{
    for (const PyDebugTextDrawer* record : debugTextDrawers()) {
        if (!record->inScreenSpace && transformPoint(record->position, viewProjection).w <= 0.f)
            continue;
        const std::vector<std::string_view> lines = splitLines(record->text);
        if (visit)
            visit(*record, lines);
    }
}
