/*
 * Checks the DER writer and reader in three ways: against headers spelled out by hand, against
 * each other, and against OpenSSL's encoding of EC keys. The length tables sit on both sides of
 * each point where the encoding changes size. The round trip reads a library-made key down to its
 * innermost elements and writes them again, so an error in either direction shows as a difference
 * in bytes.
 */
#include "pkg/pki/der.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <optional>
#include <string>

#include "pkg/pki/openssl_handles.h"

namespace pki::der {
namespace {

using namespace std::string_literals;

// The result only points into `text`, as does a Reader made from it, so the string must outlive
// both.
Bytes bytesOf(std::string_view text) {
  return Bytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::string textOf(Bytes bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The last short length is 7f; 80 already needs the long form, 81 80. Lengths are unsigned, so
// 8000 gets no leading zero byte as an INTEGER would. The writer also goes past the two length
// bytes at which the reader stops.
TEST(DerWriterTest, ShortAndLongFormLengths) {
  struct {
    std::size_t length;
    // The s suffix on the literals keeps zero bytes, which would otherwise end the string.
    std::string header;
  } cases[] = {
      {0, "\x04\x00"s},
      {0x7f, "\x04\x7f"s},
      {0x80, "\x04\x81\x80"s},
      {0xff, "\x04\x81\xff"s},
      {0x100, "\x04\x82\x01\x00"s},
      {0x7fff, "\x04\x82\x7f\xff"s},
      {0x8000, "\x04\x82\x80\x00"s},
      {0x10000, "\x04\x83\x01\x00\x00"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::string content(c.length, 'x');
    EXPECT_EQ(Element(kOctetString, content), c.header + content);
  }
}

TEST(DerWriterTest, ClosingGivesTheLengthOfWhatWasAdded) {
  // Inner elements of 2 + 125 bytes fit the short form; from 2 + 126 on the
  // length moves the content when the element closes.
  for (std::size_t size : {0, 125, 126, 300, 70000}) {
    SCOPED_TRACE(size);
    std::string content(size, 'x');
    std::string inner = Element(kOctetString, content);
    // Open leaves one byte for the length and Close replaces it. With size 126 the inner element
    // has 128 bytes, so 81 80 takes the place of that byte and the content moves up by one.
    EXPECT_EQ(Writer().Open(kSequence).Add(kOctetString, content).Close().Take(),
              Element(kSequence, inner));
    // Close ends the element opened last, so the outer length is computed after the inner one has
    // its final size. With size 125 the [1] element holds 127 bytes and stays short (a1 7f), while
    // the sequence around it holds 129 and needs 81 81.
    EXPECT_EQ(Writer()
                  .Open(kSequence)
                  .Open(ContextConstructed(1))
                  .Add(kOctetString, content)
                  .Close()
                  .Close()
                  .Take(),
              Element(kSequence, Element(ContextConstructed(1), inner)));
  }
}

std::string libraryPkcs8(const EVP_PKEY* key) {
  Pkcs8Ptr info(EVP_PKEY2PKCS8(key));
  unsigned char* der = nullptr;
  // With a null `der` the library allocates the buffer, which must go back through OPENSSL_free
  // once copied. A key that cannot be converted gives length 0 and so an empty string, which the
  // test checks for.
  int length = info ? i2d_PKCS8_PRIV_KEY_INFO(info.get(), &der) : 0;
  std::string out(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return out;
}

// Reads the PKCS #8 form of an EC key element by element and writes the
// same elements again; value() throws, failing the test, on a missing one.
std::string rewriteEcPkcs8(Bytes pkcs8) {
  Reader in(pkcs8);
  auto info = in.Enter(kSequence).value();
  auto version = info.Take(kInteger).value();
  auto algorithm = info.Enter(kSequence).value();
  auto type = algorithm.Take(kOid).value();
  auto curve = algorithm.Take(kOid).value();
  // The octet string wraps DER of its own, and Enter accepts any tag, so it can be entered like a
  // sequence.
  auto wrapped = info.Enter(kOctetString).value();
  auto key = wrapped.Enter(kSequence).value();
  auto keyVersion = key.Take(kInteger).value();
  auto scalar = key.Take(kOctetString).value();
  // Directly after the scalar comes [1]: this form carries the curve only in the outer algorithm,
  // and a [0] field here would make value() throw.
  auto publicKey = key.Enter(ContextConstructed(1)).value();
  auto point = publicKey.Take(kBitString).value();
  // Entering an element moves the parent past its whole content, so leftovers inside a child show
  // only in the child's own reader. Each level is therefore checked.
  EXPECT_TRUE(in.AtEnd() && info.AtEnd() && algorithm.AtEnd() && wrapped.AtEnd() && key.AtEnd() &&
              publicKey.AtEnd());
  return Writer()
      .Open(kSequence)
      .Add(kInteger, version)
      .Open(kSequence)
      .Add(kOid, type)
      .Add(kOid, curve)
      .Close()
      .Open(kOctetString)
      .Open(kSequence)
      .Add(kInteger, keyVersion)
      .Add(kOctetString, scalar)
      .Open(ContextConstructed(1))
      .Add(kBitString, point)
      .Close()
      .Close()
      .Close()
      .Close()
      .Take();
}

TEST(DerTest, RoundTripOfTheLibraryKeyEncodingOnEveryNistCurve) {
  // P-521 needs long-form lengths; P-224 and P-521 have scalars of odd length.
  for (const char* curve : {"P-224", "P-256", "P-384", "P-521"}) {
    SCOPED_TRACE(curve);
    EvpPkeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", curve));
    ASSERT_TRUE(key);
    std::string pkcs8 = libraryPkcs8(key.get());
    ASSERT_FALSE(pkcs8.empty());
    // On P-521 the bit string holds 134 bytes, one for the unused bits, one for the form and 66
    // for each coordinate, so its length is written 81 86. The lengths are not copied from the
    // input but computed anew, which is why equality tests them too.
    EXPECT_EQ(rewriteEcPkcs8(bytesOf(pkcs8)), pkcs8);
  }
}

TEST(DerReaderTest, TakesMinimalDefiniteLengthsOfUpToTwoBytes) {
  std::string x128(128, 'x'), x255(255, 'x'), x256(256, 'x'), x65535(65535, 'x');
  struct {
    const char* name;
    std::string input;
    Tag tag;
    // Empty content and refusal are different results: 04 00 gives "", a bad header gives nothing.
    std::optional<std::string> content;  // nothing: refused
    bool trailing = false;               // bytes left after the element
  } cases[] = {
      {"short form",
       "\x04\x03"
       "abc"s,
       kOctetString, "abc"},
      {"empty content", "\x04\x00"s, kOctetString, ""},
      {"trailing bytes stay",
       "\x04\x01"
       "ab"s,
       kOctetString, "a", true},
      {"one length byte of 128", "\x04\x81\x80"s + x128, kOctetString, x128},
      {"one length byte of 255", "\x04\x81\xff"s + x255, kOctetString, x255},
      {"two length bytes of 256", "\x04\x82\x01\x00"s + x256, kOctetString, x256},
      {"two length bytes of 65535", "\x04\x82\xff\xff"s + x65535, kOctetString, x65535},
      {"constructed tag", "\xa1\x02\x04\x00"s, ContextConstructed(1), "\x04\x00"s},
      {"one length byte below 128", "\x04\x81\x7f"s + std::string(127, 'x'), kOctetString, {}},
      {"two length bytes below 256", "\x04\x82\x00\xff"s + x255, kOctetString, {}},
      {"three length bytes", "\x04\x83\x01\x00\x00"s + std::string(65536, 'x'), kOctetString, {}},
      {"indefinite length",
       "\x04\x80"
       "abc\x00\x00"s,
       kOctetString,
       {}},
      {"length missing", "\x04"s, kOctetString, {}},
      {"nothing at all", ""s, kOctetString, {}},
      {"long length cut short", "\x04\x81"s, kOctetString, {}},
      {"two length bytes cut short", "\x04\x82\x01"s, kOctetString, {}},
      {"content cut short",
       "\x04\x05"
       "abc"s,
       kOctetString,
       {}},
      {"long-form content cut short", "\x04\x81\x80"s + std::string(127, 'x'), kOctetString, {}},
      {"wrong tag",
       "\x03\x01"
       "a"s,
       kOctetString,
       {}},
      {"primitive for constructed", "\x81\x00"s, ContextConstructed(1), {}},
  };
  // The refused long forms are those that a shorter one could express, such as 81 7f or 82 00 ff,
  // those with three length bytes, and the indefinite 80. The last row differs from the wanted tag
  // only in the constructed bit, 81 against a1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reader reader(bytesOf(c.input));
    auto content = reader.Take(c.tag);
    // Must stop the test on a mismatch, because both optionals are dereferenced below.
    ASSERT_EQ(content.has_value(), c.content.has_value());
    if (content) {
      EXPECT_EQ(textOf(*content), *c.content);
      EXPECT_EQ(reader.AtEnd(), !c.trailing);
    } else {
      // A refused element stays where it was.
      EXPECT_EQ(reader.AtEnd(), c.input.empty());
      // Empty input has no first byte to compare. Otherwise the reader must still stand at the
      // input's own tag, also in the rows where another tag was asked for.
      if (!c.input.empty()) {
        EXPECT_TRUE(reader.NextIs(static_cast<Tag>(c.input[0])));
      }
    }
  }
}

}  // namespace
}  // namespace pki::der
