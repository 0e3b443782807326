// Functions the system library exports for the product's other libraries.
#pragma once

// Does nothing. Calling it makes sure the library is loaded, and loading it registers the
// creators and types of its proxies.
[[gnu::visibility("default")]] void generateLib();
