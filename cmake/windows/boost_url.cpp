// Boost.URL compiled into the Windows build, which has no prebuilt library for it.
#include <boost/url/src.hpp>
