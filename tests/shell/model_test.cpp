// The shell's reading of random command lines, pinned by the digest of their
// listing: a change to how resolution, parsing, completion or a run reads a
// line shows here even where no other test has that line.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/shell/model_listing.h"

namespace shell::model {
namespace {

TEST(ModelListing, SameAsPinned) {
  std::ostringstream listing;
  WriteListing(listing, 20240601, 1000);
  // When a change of behaviour is meant, compare the listings of the two
  // commits (bin/shell_model_listing at each) and pin the new digest.
  EXPECT_EQ(Digest(listing.str()), "36944c0b4d7517e4");
}

}  // namespace
}  // namespace shell::model
