#pragma once

namespace OVUtil {

// The process command line as one wide text, decided on the first call:
// rebuilt from the arguments the C runtime hands to main (kept before any
// static initialiser runs) so that splitting it by the Windows rules
// (ZU::CommandLineArgs) gives those arguments back.
const char16_t* commandLine();

} // namespace OVUtil
