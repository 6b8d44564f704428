/*
 * Tests the exchange archive code against the 7-Zip command-line tool, 7zz. Archives from
 * BuildExchangeArchive must list and test cleanly in 7zz; archives made by 7zz must read back in
 * 7zz's own entry order; and broken input or broken limits must fail with a message. ThreePackages
 * supplies the content, SevenZipPaths parses 7zz's technical listing, and ReadAll collects every
 * entry that ReadExchangeArchive hands over.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "TestSupport.h"
#include "exchange_formats/uExchangeArchive.h"
#include "platform/uCodec.h"

namespace {
// The three packages differ in their formid and text numbers, so an entry swapped or repeated
// shows up; each is encoded in windows-1251, as its declaration says.
std::vector<QByteArray> ThreePackages() {
  std::vector<QByteArray> out;
  for (int i = 0; i < 3; ++i)
    out.push_back(
        Win1251Encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root formid=\"talv_0%1\">"
                                     "Пакет №%1</root>")
                          .arg(i + 1)));
  return out;
}

// Entry paths as 7-Zip's own tool lists them, in archive order.
QStringList SevenZipPaths(const QString& archive) {
  int code = -1;
  // "l -slt" prints a technical listing with one "Path = " line per entry; the exit code lands in
  // code.
  const QString listing = QString::fromUtf8(RunProgram("7zz", {"l", "-slt", archive}, &code));
  EXPECT_EQ(code, 0) << listing.toStdString();
  QStringList paths;
  // The first "Path = " line names the archive itself.
  const QStringList lines = listing.split('\n');
  // The switch turns on at the dashed line that 7zz prints before its entry blocks, so any Path
  // line above it is skipped.
  bool inEntries = false;
  for (const QString& line : lines) {
    if (line.startsWith(QLatin1String("----------"))) inEntries = true;
    // mid(7) drops the seven characters "Path = ", and trimmed removes any trailing '\r' or
    // spaces.
    if (inEntries && line.startsWith(QLatin1String("Path = "))) paths << line.mid(7).trimmed();
  }
  return paths;
}

// The handler always returns true, so every entry is kept, in the order handed over; ok receives
// the reader's result, and error may be null.
std::vector<std::pair<QString, QByteArray>> ReadAll(const QByteArray& archive, bool* ok, QString* error = nullptr) {
  std::vector<std::pair<QString, QByteArray>> entries;
  *ok = ReadExchangeArchive(
      archive,
      [&](const QString& name, const QByteArray& data) {
        entries.emplace_back(name, data);
        return true;
      },
      error);
  return entries;
}
}  // namespace

TEST(ExchangeArchive, SevenZipListsAndTestsOurArchive) {
  TTempFolder temp;
  const QString file = temp.File("three.7z");
  WriteFileBytes(file, BuildExchangeArchive(ThreePackages()));
  // Entries are named "..\StreamN.xml" with a backslash, numbered from 0 in package order.
  EXPECT_EQ(SevenZipPaths(file), QStringList({"..\\Stream0.xml", "..\\Stream1.xml", "..\\Stream2.xml"}));
  int code = -1;
  // The "t" command tests integrity; success needs exit code 0 and "Everything is Ok" in the
  // output.
  const QByteArray test = RunProgram("7zz", {"t", file}, &code);
  EXPECT_EQ(code, 0) << test.constData();
  EXPECT_TRUE(test.contains("Everything is Ok")) << test.constData();
}

TEST(ExchangeArchive, RoundTripInOrder) {
  const std::vector<QByteArray> packages = ThreePackages();
  bool ok = false;
  const auto entries = ReadAll(BuildExchangeArchive(packages), &ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(entries.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(entries[i].first, ArchiveEntryName(i));
    EXPECT_EQ(entries[i].second, packages[i]);
  }
  // Indexes are not zero-padded: 12 gives Stream12.
  EXPECT_EQ(ArchiveEntryName(12), QStringLiteral("..\\Stream12.xml"));
}

TEST(ExchangeArchive, ReadsArchiveMadeBySevenZipInItsOrder) {
  TTempFolder temp;
  const std::vector<QByteArray> packages = ThreePackages();
  // The names are not in alphabetical order, and 7zz may store them in its own order, so the
  // expected order is taken from 7zz's listing rather than from this list.
  const QStringList names = {"zeta.xml", "alpha.xml", "mid.xml"};
  for (int i = 0; i < 3; ++i) WriteFileBytes(temp.File(names[i]), packages[i]);
  int code = -1;
  // 7zz runs inside the temporary folder, so the entries are stored under these bare relative
  // names.
  const QByteArray made = RunProgram("7zz", QStringList({"a", "-t7z", "made.7z"}) + names, &code, temp.Path());
  ASSERT_EQ(code, 0) << made.constData();
  const QStringList order = SevenZipPaths(temp.File("made.7z"));
  ASSERT_EQ(order.size(), 3);

  bool ok = false;
  const auto entries = ReadAll(ReadFileBytes(temp.File("made.7z")), &ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(entries.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(entries[i].first, order[i]);
    // Content is matched by looking up the package that was written under the entry's name.
    EXPECT_EQ(entries[i].second, packages[names.indexOf(order[i])]);
  }
}

TEST(ExchangeArchive, BrokenArchivesFail) {
  const QByteArray good = BuildExchangeArchive(ThreePackages());
  // Garbage, empty input and the first half of a good archive must each fail with a non-empty
  // message.
  const QByteArray broken[] = {QByteArray("not an archive at all"), QByteArray(), good.left(good.size() / 2)};
  for (const QByteArray& bytes : broken) {
    bool ok = true;
    QString error;
    ReadAll(bytes, &ok, &error);
    EXPECT_FALSE(ok) << bytes.size();
    EXPECT_FALSE(error.isEmpty());
  }
  // A handler can stop the reading early.
  int seen = 0;
  // ++seen reaches 2 on the second entry, so 2 < 2 returns false and reading stops; the call still
  // returns true, and the third entry is never handed over.
  EXPECT_TRUE(ReadExchangeArchive(good, [&](const QString&, const QByteArray&) { return ++seen < 2; }));
  EXPECT_EQ(seen, 2);
  EXPECT_FALSE(ReadExchangeArchiveFile("/nonexistent/file.7z", [](const QString&, const QByteArray&) { return true; }));
}

// What is beyond a limit is refused before it is handed over, in Russian.
TEST(ExchangeArchive, LimitsRefuseBeforeHandingOver) {
  const std::vector<QByteArray> packages = ThreePackages();
  const QByteArray archive = BuildExchangeArchive(packages);
  const qint64 two = packages[0].size() + packages[1].size();
  // The limits appear to be per-package size, total size and package count, judging by the
  // messages: 10 bytes refuses Stream0 before any entry is handed over; a total of two + 1 lets
  // the first two packages through but not the third; a count of 2 refuses the third.
  const struct {
    TArchiveLimits Limits;
    size_t HandedOver;
    QString Error;
  } cases[] = {
      {{10, 1 << 20, 100}, 0, "пакет ..\\Stream0.xml после распаковки больше 10 байт"},
      {{1 << 20, two + 1, 100}, 2, "архив после распаковки больше " + QString::number(two + 1) + " байт"},
      {{1 << 20, 1 << 20, 2}, 2, "в архиве больше 2 пакетов"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Error.toStdString());
    size_t seen = 0;
    QString error;
    // The handler always returns true, so only the limits stop the reading, and the result is
    // OverLimit rather than a plain failure.
    EXPECT_EQ(ReadArchive(
                  archive, [&](const QString&, const QByteArray&) { return ++seen > 0; }, &error, c.Limits),
              TArchiveRead::OverLimit);
    EXPECT_EQ(seen, c.HandedOver);
    EXPECT_EQ(error, c.Error);
  }
  // Without explicit limits the same archive reads to Done.
  EXPECT_EQ(ReadArchive(archive, [](const QString&, const QByteArray&) { return true; }), TArchiveRead::Done);
}
