#pragma once

#include <random>

// The calling thread's own random engine, seeded from the operating system's
// random device on the thread's first use. Never shared between threads, so
// it needs no lock; a thread that never asks never seeds one.
std::mt19937& threadRandomEngine();
