#include <gtest/gtest.h>

#include "source_fixture.h"

namespace {

// Declarations that fail part-way leave no block behind and free none
// twice: a variable named twice in one Dim, and an array parameter whose
// name is taken.
TEST_F(SourceTest, FailedDeclarationsFreeWhatTheyHeld) {
  ExpectMessages({
      {"Sub Main()\n  Dim b, a, a\nEnd Sub\n", -215},
      {"Sub Main()\n  Dim a, a\nEnd Sub\n", -215},
      {"Sub Main(Main()\nEnd Sub\n", -130},
  });
}

}  // namespace
