// Boost.URL's own sources, for a target without a built Boost.URL library.
#include <boost/url/src.hpp>
