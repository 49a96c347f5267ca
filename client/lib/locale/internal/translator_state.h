#pragma once

namespace Locale::internal {

// Forgets the locale, the domains and every loaded catalogue, as before
// initGettext. For tests: texts handed out earlier become invalid.
void resetTranslator();

} // namespace Locale::internal
