#pragma once

#include <list>
#include <string>

// Collects error texts (background loading fills it) and replays them into
// the log when the owner delivers its result.
class ErrorMsgListener {
public:
    std::list<std::string> errors;

    // Logs every collected text at ERROR, unchanged and in order; keeps them.
    void output() const;
};
