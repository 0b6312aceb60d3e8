/*
 * The tests turn BuildSettings into an SQLDA with PackBuildRequest and read the result back
 * through the packet's Area. Variable 0 carries the fixed request block and the later ones carry
 * source chunks, with a marker between two files; the data of each starts with its own 16-bit
 * length. A packet is constructed for a number of sources, which bounds how much it can take, so
 * the settings must exist before it does. One test goes on to the wire form that the client writes
 * from the area, and the last covers sources that cannot be packed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "builder/requestpacket.h"
#include "dbclient/procwire.h"
#include "foundation/bimessagenumbers.h"

namespace {

class RequestPacketTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/tq5dorvikXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  // Writes a source file; its path.
  std::string Source(const std::string& name, const std::string& bytes) {
    std::string path = directory_ + "/" + name;
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // packer opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static BuildSettings Settings(std::vector<std::string> sources) {
    BuildSettings settings;
    settings.library = "mylib";
    // The base names must be taken before the next line moves the list away.
    settings.modules = ModuleBaseNames(sources);
    settings.sources = std::move(sources);
    return settings;
  }
  // A variable's 16-bit length and the data after it.
  static int DataLength(const sqlvar& var) {
    int16_t length;
    // Copied out because sqldata is a plain char pointer with no promise of alignment.
    std::memcpy(&length, var.sqldata, sizeof length);
    return length;
  }
  static std::string ChunkText(const sqlvar& var) { return std::string(var.sqldata + 2, DataLength(var)); }

  std::string directory_;
};

TEST_F(RequestPacketTest, TheBlockHoldsEachTextAtItsFieldNulPadded) {
  BuildSettings settings;
  // Each field gets its own name as text, so a text placed at the wrong offset is recognised by
  // what it says.
  for (const NamedRequestField& named : kNamedRequestFields) settings.*named.text = named.name;
  BuildRequestBlock block = FillRequestBlock(settings);
  std::vector<bool> written(block.size(), false);
  for (const NamedRequestField& named : kNamedRequestFields) {
    const char* field = block.data() + named.field.offset;
    // A text must leave room for a NUL: a name of 7 characters stays whole in a field 8 wide but
    // is cut to 6 in a field 7 wide.
    size_t length = std::strlen(named.name) < named.field.width ? std::strlen(named.name) : named.field.width - 1;
    EXPECT_EQ(std::string(field, length), std::string(named.name, length)) << named.name;
    for (size_t i = 0; i < length; ++i) written[named.field.offset + i] = true;
  }
  // Whatever no text covered must be NUL, both the rest of each field and any gap between fields.
  for (size_t i = 0; i < block.size(); ++i) {
    if (!written[i]) {
      EXPECT_EQ(block[i], '\0') << "byte " << i;
    }
  }
}

// A source of 10000 bytes travels in chunks of 4096, 4096 and 1808 bytes,
// which their lengths (the SQLVAR's and the data's own) count.
TEST_F(RequestPacketTest, ASourceTravelsInChunksOfAtMost4096Bytes) {
  std::string text(10000, '\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  BuildSettings settings = Settings({Source("big.bas", text)});
  BuildRequestPacket packet(settings.sources.size());
  ASSERT_EQ(PackBuildRequest(settings, &packet).code, 0);
  sqlda* area = packet.Area();
  EXPECT_EQ(std::string(area->sqldaid, 8), "SQLDA   ");
  // sqln is the room in the area and sqld the variables in use, here the block and three chunks.
  EXPECT_EQ(area->sqln, kRequestBaseVariables + 1);
  EXPECT_EQ(area->sqldabc, static_cast<int32_t>(SqldaSize(kRequestBaseVariables + 1)));
  ASSERT_EQ(area->sqld, 4);
  EXPECT_EQ(area->sqlvar[0].sqltype, kSourceChunkType);
  EXPECT_EQ(area->sqlvar[0].sqllen, static_cast<int16_t>(kBuildRequestSize));
  EXPECT_EQ(DataLength(area->sqlvar[0]), static_cast<int>(kBuildRequestSize));
  EXPECT_STREQ(area->sqlvar[0].sqldata + 2 + kRequestModules.offset, "big.bas");
  const int lengths[] = {4096, 4096, 1808};
  std::string sent;
  for (int i = 0; i < 3; ++i) {
    const sqlvar& chunk = area->sqlvar[1 + i];
    EXPECT_EQ(chunk.sqltype, kSourceChunkType);
    EXPECT_EQ(chunk.sqllen, lengths[i]);
    EXPECT_EQ(DataLength(chunk), lengths[i]);
    EXPECT_EQ(chunk.sqlind, nullptr);
    sent += ChunkText(chunk);
  }
  EXPECT_EQ(sent, text);
}

TEST_F(RequestPacketTest, OneMarkerStandsBetweenTwoFiles) {
  // A backslash is an ordinary character in a POSIX file name, so the first source is a single
  // file in the test directory. Its base name is cut at the last backslash, that of b.bas at the
  // last slash.
  BuildSettings settings = Settings({Source("c:\\src\\a.bas", "Sub A\n"), Source("b.bas", "Sub B\n"),
                                     Source("empty.bas", "")});
  EXPECT_EQ(settings.modules, "a.bas|b.bas|empty.bas");
  BuildRequestPacket packet(settings.sources.size());
  ASSERT_EQ(PackBuildRequest(settings, &packet).code, 0);
  sqlda* area = packet.Area();
  ASSERT_EQ(area->sqld, 5);  // the empty file sends no chunk
  EXPECT_STREQ(area->sqlvar[0].sqldata + 2 + kRequestModules.offset, "a.bas|b.bas|empty.bas");
  EXPECT_EQ(ChunkText(area->sqlvar[1]), "Sub A\n");
  // The second marker comes last, with nothing after it: the empty file is still announced, so the
  // number of files agrees with the module list.
  for (int marker : {2, 4}) {
    const sqlvar& var = area->sqlvar[marker];
    EXPECT_EQ(var.sqltype, kSourceChunkType);
    EXPECT_EQ(var.sqllen, 16);
    EXPECT_EQ(DataLength(var), 16);
    EXPECT_EQ(std::string(var.sqldata + 2, 16), std::string("$$##NEWFILE##$$", 16));
  }
  EXPECT_EQ(ChunkText(area->sqlvar[3]), "Sub B\n");
}

// The procedure client sends a long character value as its 16-bit length
// and the bytes that length counts: each variable of the packet goes as the
// text it was given, read from a buffer of exactly that size.
TEST_F(RequestPacketTest, TheClientSendsEachVariableAsItsTextAlone) {
  // 4096 + 904 = 5000 bytes, so the first file takes one full chunk and one of 904.
  const std::string first(kSourceChunkBytes + 904, 'a');
  BuildSettings settings = Settings({Source("a.bas", first), Source("b.bas", "Sub B\n")});
  BuildRequestPacket packet(settings.sources.size());
  ASSERT_EQ(PackBuildRequest(settings, &packet).code, 0);
  const BuildRequestBlock block = FillRequestBlock(settings);
  const std::string texts[] = {std::string(block.data(), block.size()), first.substr(0, kSourceChunkBytes),
                               first.substr(kSourceChunkBytes),
                               std::string(kNewFileMarker, sizeof kNewFileMarker), "Sub B\n"};
  ASSERT_EQ(packet.Area()->sqld, static_cast<int16_t>(std::size(texts)));

  WireWriter out;
  WriteSqldaValues(out, packet.Area());
  WireReader in(out.Bytes().data(), out.Bytes().size());
  int16_t count = 0;
  // The wire form is a 16-bit count, then for each variable a presence byte, the value and an
  // indicator byte.
  ASSERT_TRUE(in.I16(&count));
  for (const std::string& text : texts) {
    // The indicator starts at 1 so that the check for 0 below passes only if the byte was really
    // read.
    uint8_t present = 0, indicator = 1;
    std::string value;
    ASSERT_TRUE(in.U8(&present) && present == 1 && in.Blob(&value, 1 << 16) && in.U8(&indicator));
    // The exact size shows that no unused buffer space travels behind the text.
    ASSERT_EQ(value.size(), 2 + text.size());
    EXPECT_EQ(value.substr(2), text);
    EXPECT_EQ(indicator, 0);
  }
  EXPECT_TRUE(in.AtEnd());
}

TEST_F(RequestPacketTest, LocalFailuresStopThePacking) {
  std::string present = Source("a.bas", "Sub A\n");
  // The first file can be opened, so the reported path must be that of the second, not simply the
  // first in the list.
  BuildSettings missing = Settings({present, directory_ + "/missing.bas"});
  BuildRequestPacket packet(missing.sources.size());
  PackFailure failure = PackBuildRequest(missing, &packet);
  EXPECT_EQ(failure.code, kMsgCannotOpenSource);
  EXPECT_EQ(failure.path, directory_ + "/missing.bas");

  // An empty source list is refused with the same code as a file that cannot be opened.
  BuildRequestPacket none(0);
  EXPECT_EQ(PackBuildRequest(Settings({}), &none).code, kMsgCannotOpenSource);

  // One file has room for 25 chunks besides the block.
  BuildSettings fits = Settings({Source("fits.bas", std::string(25 * kSourceChunkBytes, 'x'))});
  BuildRequestPacket full(1);
  EXPECT_EQ(PackBuildRequest(fits, &full).code, 0);
  // One byte beyond 25 * 4096 = 102400 needs a 26th chunk, for which there is no variable left.
  BuildSettings tooLarge = Settings({Source("large.bas", std::string(25 * kSourceChunkBytes + 1, 'x'))});
  BuildRequestPacket over(1);
  failure = PackBuildRequest(tooLarge, &over);
  EXPECT_EQ(failure.code, kMsgFileLimitExceeded);
  EXPECT_EQ(failure.path, tooLarge.sources[0]);
}

}  // namespace
