/*
 * Provides text helpers: table-driven lower-casing, MD5 and natural ordering over windows-1251
 * bytes, XML escaping, splitting at delimiter characters, and a pixel-based estimate of wrapped
 * lines. NaturalCompare encodes both strings and walks them in CompareBytes, which passes each
 * pair of digit runs to ReadNumber.
 */
#include "catalogue/uStringRoutines.h"

#include <QCryptographicHash>
#include <QFontMetrics>

#include "platform/uCodec.h"

namespace {
// The two rows pair up by position: each character of kUpperRow maps to the character at the same
// index in kLowerRow.
const QString kUpperRow = QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString kLowerRow = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя abcdefghijklmnopqrstuvwxyz");

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the digit run at pos as a number (saturating for absurdly long runs).
quint64 ReadNumber(const QByteArray& s, qsizetype& pos) {
  quint64 value = 0;
  while (pos < s.size() && IsDigit(s[pos])) {
    // Accumulation stops at 10^18, so the value stays below 10^19 and cannot overflow 64 bits;
    // digits past that point are still consumed.
    if (value < 1000000000000000000ULL) value = value * 10 + static_cast<quint64>(s[pos] - '0');
    ++pos;
  }
  return value;
}

int CompareBytes(const QByteArray& a, qsizetype i, const QByteArray& b, qsizetype j) {
  for (;;) {
    // Equal digits are not skipped here, so digit runs always reach ReadNumber and are compared by
    // value.
    while (i < a.size() && j < b.size() && a[i] == b[j] && !IsDigit(a[i])) {
      ++i;
      ++j;
    }
    const bool aDone = i >= a.size();
    const bool bDone = j >= b.size();
    if (aDone && bDone) return 0;
    if (bDone) return 1;
    if (aDone) return -1;
    // A digit against a non-digit is also compared by byte value.
    if (!IsDigit(a[i]) || !IsDigit(b[j])) {
      const auto ca = static_cast<unsigned char>(a[i]);
      const auto cb = static_cast<unsigned char>(b[j]);
      return ca < cb ? -1 : (ca > cb ? 1 : 0);
    }
    const quint64 na = ReadNumber(a, i);
    const quint64 nb = ReadNumber(b, j);
    // For example, "a9" against "a10" reads 9 < 10 and gives -1, while "a01" against "a1" reads 1
    // and 1 and carries on.
    if (na != nb) return na < nb ? -1 : 1;
    if (i >= a.size() && j >= b.size()) return 0;
  }
}

const QString kBreakChars = QStringLiteral("\t\n\r )+,-./:;\\]|}");
}  // namespace

QString LowerCaseRu(const QString& text) {
  QString out = text;
  for (QChar& ch : out) {
    const qsizetype at = kUpperRow.indexOf(ch);
    if (at >= 0) ch = kLowerRow[at];
  }
  return out;
}

QString Md5Hex(const QString& text) {
  return QString::fromLatin1(QCryptographicHash::hash(Win1251Encode(text), QCryptographicHash::Md5).toHex());
}

int NaturalCompare(const QString& a, const QString& b) {
  return CompareBytes(Win1251Encode(a), 0, Win1251Encode(b), 0);
}

QString XmlEscape(const QString& text) {
  QString out = text;
  // Ampersands are replaced first, so the & in the entities added below is not escaped a second
  // time.
  out.replace(u'&', QStringLiteral("&amp;"));
  out.replace(u'<', QStringLiteral("&lt;"));
  out.replace(u'>', QStringLiteral("&gt;"));
  out.replace(u'\'', QStringLiteral("&apos;"));
  out.replace(u'"', QStringLiteral("&quot;"));
  return out;
}

QStringList SplitByChars(const QString& text, const QString& delimiters) {
  QStringList tokens;
  QString current;
  for (const QChar ch : text) {
    // A delimiter only ends the current token: "a,,b" split at "," gives a and b.
    if (delimiters.contains(ch)) {
      if (!current.isEmpty()) tokens << current;
      current.clear();
    } else {
      current += ch;
    }
  }
  if (!current.isEmpty()) tokens << current;
  return tokens;
}

int WrappedLineCount(const QString& text, int width, const QFont& font) {
  // Empty text needs no lines; any other text needs at least one.
  if (text.isEmpty()) return 0;
  QFont bold = font;
  bold.setBold(true);
  bold.setItalic(true);
  const QFontMetrics metrics(bold);
  int lines = 1;
  int sum = 0;
  int last = 0;
  qsizetype segmentStart = 0;
  qsizetype i = 0;
  while (i < text.size()) {
    const QChar ch = text[i];
    // Only ASCII characters count as break characters.
    if (kBreakChars.contains(ch) && ch.unicode() < 128) {
      if (ch == u'\n') {
        ++lines;
        sum = last;
        last = 0;
        if (i + 1 < text.size() && text[i + 1] == u'\r') ++i;
        segmentStart = i + 1;
      } else {
        // Measures the segment up to and including this break character.
        const int w = metrics.horizontalAdvance(text.mid(segmentStart, i - segmentStart + 1));
        last = w;
        sum += w;
        if (sum > width) {
          ++lines;
          sum = w;
          last = 0;
        }
        segmentStart = i + 1;
      }
      ++i;  // the character right after a break character is never a break
    }
    ++i;
  }
  // The tail after the last break is added to the current line and may need one more line.
  if (sum + metrics.horizontalAdvance(text.mid(segmentStart)) > width) ++lines;
  return lines;
}
