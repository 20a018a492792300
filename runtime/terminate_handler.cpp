// The shipped DLL's terminate handler. libstdc++'s default one writes the
// pending exception's demangled type to stderr, which an installer has
// none of, and brings the demangler and a printf along (some 75 KB). The
// failure guards catch everything, so terminate is reached only when the
// runtime itself is broken; the process then ends as the default would.

#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
