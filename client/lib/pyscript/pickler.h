#pragma once

// Reading pickled script values (entity properties that hold arbitrary
// script values). The bytes come from outside the client (the server,
// replays), so unpickling may name only the engine's own types, the
// factories registered in _OVp and the few built-ins that plain values need,
// and may build only a bounded multiple of its own size. A pickle that names
// anything else, that builds too much, that holds an overlong text integer or
// that cannot be read becomes a FailedUnpickle object that keeps the bytes,
// so the value passes through the client unchanged and no code runs.

#include <string>

#include "pyscript/script_object.h"

class Pickler {
public:
    // Takes what unpickling needs from cPickle; a missing cPickle is fatal.
    // Called by the interpreter's start.
    static bool init();
    // Drops it again, before the interpreter stops.
    static void fini();

    // The bytes of a FailedUnpickle; empty for every other object (the
    // client never writes pickles of its own). Consumes the holder.
    static std::string pickle(ScriptObject object);
    // The value the bytes hold, or a FailedUnpickle keeping them. A new
    // reference, never null.
    static PyObject* unpickle(const std::string& data);

    // Test seam: sees every global an unpickle is handed (its module, its
    // name and the object behind it) before the unpickler gets it.
    using GlobalObserver = void (*)(const char* module, const char* name, PyObject* found);
    static void observeGlobals(GlobalObserver observer);
};
