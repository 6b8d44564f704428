/*
 * Implements the formula parser and the evaluation of operator nodes. Parse checks that
 * parentheses balance and appends a NUL end mark. It then descends through ParseExpression (+ and
 * -), ParseTerm (*, / and ^ at one priority, left to right) and ParseFactor (parentheses, numbers,
 * constants, strings and function calls). Each parenthesis, call and chained operator takes one
 * depth level through EnterLevel, and passing kMaxDepth sets FTooDeep, which every loop checks so
 * that it stops. Operator nodes point at entries the parser owns, so a tree must not outlive its
 * parser.
 */
#include "grid/uExParser.h"

#include <QLocale>
#include <cmath>

#include "catalogue/uStringRoutines.h"

namespace {
bool IsLatin(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsHex(QChar c) { return IsDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); }

// Throws rather than indexing past the end when a callback reads more arguments than it was given.
const TExVariant& Arg(const TVArray& Args, size_t i) {
  if (i >= Args.size()) throw EExEvalError("missing operand");
  return Args[i];
}

void AddCallback(const TVArray& Args, TExVariant& Result) {
  // The sum starts from integer 0, so a sum of integers stays an integer. It turns real only on
  // overflow or when an operand is real.
  Result = TExVariant::Integer(0);
  for (const TExVariant& a : Args) Result = VarAdd(Result, a);
}

void SubCallback(const TVArray& Args, TExVariant& Result) { Result = VarSub(Arg(Args, 0), Arg(Args, 1)); }

void MulCallback(const TVArray& Args, TExVariant& Result) {
  Result = TExVariant::Integer(1);
  for (const TExVariant& a : Args) Result = VarMul(Result, a);
}

void DivCallback(const TVArray& Args, TExVariant& Result) {
  const TExVariant& divisor = Arg(Args, 1);
  // A null divisor leaves Result as the caller set it.
  if (divisor.IsNull()) return;  // left unset
  const double a = Arg(Args, 0).ToDouble();
  const double b = divisor.ToDouble();
  // Division always gives a real. A zero divisor is replaced by 1e-20, so 5/0 gives 5e20.
  Result = TExVariant::FromReal(b != 0 ? a / b : a / 1e-20);
}

void PowerCallback(const TVArray& Args, TExVariant& Result) {
  // Both operands are narrowed to float before pow. For example, 2^0.5 gives about 1.4142135, not
  // the full double value.
  const float a = static_cast<float>(Arg(Args, 0).ToDouble());
  const float b = static_cast<float>(Arg(Args, 1).ToDouble());
  Result = TExVariant::FromReal(static_cast<double>(std::pow(a, b)));  // single precision
}

void MaxCallback(const TVArray& Args, TExVariant& Result) {
  // No arguments give an empty variant. Only a strictly greater argument replaces the current
  // result, so ties keep the earlier argument.
  if (Args.empty()) {
    Result = TExVariant();
    return;
  }
  Result = Args[0];
  for (size_t i = 1; i < Args.size(); ++i)
    if (VarCompare(Args[i], Result) > 0) Result = Args[i];
}

void MinCallback(const TVArray& Args, TExVariant& Result) {
  if (Args.empty()) {
    Result = TExVariant();
    return;
  }
  Result = Args[0];
  for (size_t i = 1; i < Args.size(); ++i)
    if (VarCompare(Args[i], Result) < 0) Result = Args[i];
}

std::unique_ptr<TExParserFunction> MakeEntry(const QString& Name, int MinArgs, int MaxArgs, TExFunctionCallback F) {
  auto entry = std::make_unique<TExParserFunction>();
  entry->Name = Name;
  entry->MinArgs = MinArgs;
  entry->MaxArgs = MaxArgs;
  entry->Callback = std::move(F);
  return entry;
}
}  // namespace

// All children are evaluated before the callback, so a child that throws stops the call. Without a
// function or a callback, Value is left as it was.
void TExOperation::Evaluate(TExVariant& Value) {
  TVArray args;
  args.reserve(Children.size());
  for (const PExResult& child : Children) {
    if (!child) throw EExEvalError("missing operand");
    TExVariant v;
    child->Evaluate(v);
    args.push_back(std::move(v));
  }
  if (Function && Function->Callback) Function->Callback(args, Value);
}

QString TExOperation::GetText(PVirtualAxisItem BaseRow, PVirtualAxisItem BaseCol) {
  QStringList parts;
  for (const PExResult& child : Children) parts << (child ? child->GetText(BaseRow, BaseCol) : QString());
  // Operators join their operands with their sign, for example "1+2". Functions print as
  // NAME(a,b), with commas between the arguments.
  if (!Operator.isNull()) return parts.join(Operator);
  return (Function ? Function->Name : QString()) + u'(' + parts.join(u',') + u')';
}

TExParser::TExParser() {
  // The operator entries are held outside Functions, so FindFunction, UnregisterFunction and
  // ParseFunction never see them.
  FAdd = MakeEntry(QStringLiteral("+"), 2, 2147483647, AddCallback);
  FSub = MakeEntry(QStringLiteral("-"), 2, 2, SubCallback);
  FMul = MakeEntry(QStringLiteral("*"), 2, 2147483647, MulCallback);
  FDiv = MakeEntry(QStringLiteral("/"), 2, 2, DivCallback);
  FPower = MakeEntry(QStringLiteral("^"), 2, 2, PowerCallback);
  RegisterFunction(QStringLiteral("MAX"), 2, 2147483647, MaxCallback, this);
  RegisterFunction(QStringLiteral("MIN"), 2, 2147483647, MinCallback, this);
}

TExParser::~TExParser() = default;

bool TExParser::RegisterFunction(const QString& Name, int MinArgs, int MaxArgs, TExFunctionCallback Callback,
                                 void* Owner) {
  // A name must start with a Latin letter or an underscore, because ParseFunction only tries a
  // match at such a character.
  if (Name.isEmpty() || !(IsLatin(Name[0]) || Name[0] == u'_')) return false;
  // A null callback removes any function of that name and reports false.
  if (!Callback) {
    UnregisterFunction(Name);
    return false;
  }
  // Re-registering a name, compared case-insensitively, replaces its callback and owner but keeps
  // the first MinArgs and MaxArgs.
  if (TExParserFunction* existing = FindFunction(Name)) {
    existing->Callback = std::move(Callback);
    existing->Owner = Owner;
    return true;
  }
  auto entry = MakeEntry(Name, MinArgs, MaxArgs, std::move(Callback));
  entry->Owner = Owner;
  Functions.push_back(std::move(entry));
  return true;
}

TExParserFunction* TExParser::FindFunction(const QString& Name) const {
  // Both sides go through LowerCaseRu, so "max" finds MAX.
  const QString key = LowerCaseRu(Name);
  for (const auto& f : Functions)
    if (LowerCaseRu(f->Name) == key) return f.get();
  return nullptr;
}

void TExParser::UnregisterFunction(const QString& Name) {
  TExParserFunction* f = FindFunction(Name);
  // An unknown name gives null, which no entry equals, so nothing is removed.
  std::erase_if(Functions, [f](const std::unique_ptr<TExParserFunction>& e) { return e.get() == f; });
}

PExResult TExParser::Parse(const QString& Text) {
  ErrorCode = 0;
  // Counts over the whole text, quoted strings included; only the net count is checked here.
  int balance = 0;
  for (QChar c : Text) {
    if (c == u'(') ++balance;
    if (c == u')') --balance;
  }
  if (balance != 0) {
    Error(2);
    return nullptr;
  }
  // The appended NUL is the end mark that IsDelimiter and ParseExpression accept.
  FText = Text + QChar(0);
  FPos = 0;
  FDepth = 0;
  FTooDeep = false;
  // A leading sign becomes an operation on zero, so "-2*3" parses as 0-(2*3).
  if (FText[0] == u'+' || FText[0] == u'-') FText.prepend(u'0');
  PExResult result = ParseExpression();
  // When the formula is too deep, the partial tree is dropped and ErrorCode 3 replaces any code
  // set earlier.
  if (!FTooDeep) return result;
  ErrorCode = 3;
  return nullptr;
}

bool TExParser::EnterLevel() {
  // Once FTooDeep is set it stays set until the next Parse. Every further EnterLevel then fails,
  // and the enclosing loops unwind.
  if (FTooDeep || FDepth >= kMaxDepth) {
    FTooDeep = true;
    return false;
  }
  ++FDepth;
  return true;
}

bool TExParser::IsDelimiter(QChar Ch) {
  // Control characters, the appended NUL among them, end a token.
  if (Ch.unicode() < 32) return true;
  return QStringLiteral(" )*+-/;[]^").contains(Ch);
}

bool TExParser::ReadHex(int32_t& Value) {
  if (Cur() != u'$') return false;
  qsizetype end = FPos + 1;
  while (end < FText.size() && IsHex(FText[end])) ++end;
  const qsizetype digits = end - FPos - 1;
  // One to eight digits fit in 32 bits. "$FFFFFFFF" is read unsigned and wraps to -1.
  if (digits < 1 || digits > 8) return false;
  Value = static_cast<int32_t>(FText.mid(FPos + 1, digits).toUInt(nullptr, 16));
  FPos = end;
  return true;
}

PExResult TExParser::ParseNumber() {
  const qsizetype start = FPos;
  int32_t hex = 0;
  if (Cur() == u'$') {
    // A hex number must be followed by a delimiter. "$1G" is refused and the position is restored.
    if (ReadHex(hex) && IsDelimiter(Cur())) return std::make_unique<TExNumber>(TExVariant::Integer(hex));
    FPos = start;
    return nullptr;
  }
  const QChar first = Cur();
  if (!(first == u'+' || first == u'-' || first == u'.' || IsDigit(first))) return nullptr;
  QString number;
  // A leading point gets a zero, so ".5" is read as "0.5".
  if (first == u'.') {
    number = QStringLiteral("0.");
    Advance();
  } else {
    number = first;
    Advance();
    // A sign followed by a point gets a zero too, so "-.5" becomes "-0.5".
    if ((first == u'+' || first == u'-') && Cur() == u'.') number += u'0';
  }
  bool exponent = false;
  for (;;) {
    const QChar c = Cur();
    if (IsDigit(c) || c == u'.') {
      number += c;
      Advance();
    } else if (c == u'E' || c == u'e') {
      // A point just before the exponent gets a zero, so "1.E3" becomes "1.0E3".
      if (number.endsWith(u'.')) number += u'0';
      number += c;
      exponent = true;
      Advance();
      if (Cur() == u'+' || Cur() == u'-') {
        number += Cur();
        Advance();
      }
    } else {
      break;
    }
  }
  if (number.endsWith(u'.') && !exponent) number += u'0';
  bool ok = false;
  // The C locale fixes the decimal separator as a point, whatever locale TExVariant uses for
  // strings.
  const double value = QLocale::c().toDouble(number, &ok);
  // A text that does not convert, such as "1.2.3", or one followed by a non-delimiter, such as
  // "12abc", restores the position and returns none.
  if (!ok || !IsDelimiter(Cur())) {
    FPos = start;
    return nullptr;
  }
  return std::make_unique<TExNumber>(TExVariant::FromReal(value));
}

PExResult TExParser::ParseConstant() {
  const qsizetype start = FPos;
  // Only capital E and PI are constants, and only when a delimiter follows. That is why "EXP("
  // falls through to the function lookup.
  if (Cur() == u'E') {
    Advance();
    if (IsDelimiter(Cur())) return std::make_unique<TExNumber>(TExVariant::FromReal(2.71828182845904523536));
  } else if (Cur() == u'P' && FPos + 1 < FText.size() && FText[FPos + 1] == u'I') {
    FPos += 2;
    if (IsDelimiter(Cur())) return std::make_unique<TExNumber>(TExVariant::FromReal(3.1415926535897932385));
  }
  FPos = start;
  return nullptr;
}

PExResult TExParser::ParseString() {
  if (Cur() != u'\'') return nullptr;
  Advance();
  const qsizetype start = FPos;
  while (Cur() != u'\'' && FPos < FText.size() - 1) Advance();
  QString text = FText.mid(start, FPos - start);
  if (Cur() == u'\'') Advance();
  return std::make_unique<TExString>(text);
}

TExParserFunction* TExParser::ParseFunction() {
  const QChar c = Cur();
  if (!(IsLatin(c) || c == u'_')) return nullptr;
  for (const auto& f : Functions) {
    const qsizetype n = f->Name.size();
    // The first entry, in registration order, whose name is followed directly by "(" is taken. A
    // name that would reach the end mark is skipped.
    if (FPos + n >= FText.size()) continue;
    if (!f->Callback || FText[FPos + n] != u'(') continue;
    if (LowerCaseRu(FText.mid(FPos, n)) != LowerCaseRu(f->Name)) continue;
    FPos += n;
    return f.get();
  }
  return nullptr;
}

PExResult TExParser::ParseFactor() {
  if (Cur() == u'(') {
    if (!EnterLevel()) return nullptr;
    Advance();
    PExResult result = ParseExpression();
    // The level is released when the parentheses close, so sibling groups do not add up.
    --FDepth;
    // A missing ")" only records ErrorCode 1, and the subtree is still returned.
    if (Cur() != u')') Error(1);
    Advance();
    return result;
  }
  if (PExResult n = ParseNumber()) return n;
  if (PExResult k = ParseConstant()) return k;
  if (PExResult s = ParseString()) return s;
  if (TExParserFunction* f = ParseFunction()) {
    if (!EnterLevel()) return nullptr;
    auto op = std::make_unique<TExOperation>(f);
    do {
      Advance();  // the "(" or a ";"
      // An empty argument adds no child, so "MAX(1;;2)" gets two children.
      if (PExResult arg = ParseExpression()) op->Children.push_back(std::move(arg));
    } while (Cur() == u';' && !FTooDeep);
    --FDepth;
    if (Cur() != u')') Error(1);
    Advance();
    return op;
  }
  return nullptr;
}

PExResult TExParser::MakeOperation(TExParserFunction* F, QChar Op, PExResult Left, PExResult Right) {
  auto op = std::make_unique<TExOperation>(F, Op);
  op->Children.push_back(std::move(Left));
  op->Children.push_back(std::move(Right));
  return op;
}

// Each operator of a chain puts the tree one level deeper.
PExResult TExParser::ParseTerm() {
  PExResult left = ParseFactor();
  if (!left) return nullptr;
  // Levels taken by the chain are released at its end. While the chain is being parsed, n
  // operators hold n levels, so "1*2*3" holds two.
  const int depth = FDepth;
  for (;;) {
    const QChar c = Cur();
    TExParserFunction* f = c == u'*' ? FMul.get() : c == u'/' ? FDiv.get() : c == u'^' ? FPower.get() : nullptr;
    if (!f || !EnterLevel()) break;
    Advance();
    PExResult right = ParseFactor();
    left = MakeOperation(f, c, std::move(left), std::move(right));
  }
  FDepth = depth;
  return left;
}

PExResult TExParser::ParseExpression() {
  PExResult left = ParseTerm();
  const int depth = FDepth;
  // EnterLevel is tried before the sign is consumed. If it fails, the loop stops with the sign
  // still unread.
  while ((Cur() == u'+' || Cur() == u'-') && EnterLevel()) {
    const QChar c = Cur();
    Advance();
    PExResult right = ParseTerm();
    left = MakeOperation(c == u'+' ? FAdd.get() : FSub.get(), c, std::move(left), std::move(right));
  }
  FDepth = depth;
  // When the formula is too deep, parsing stopped partway through the text, so the stray-character
  // check is skipped.
  if (FTooDeep) return left;
  // Only ")", ",", ";", "<", "=", ">" or the end mark may follow an expression. Anything else sets
  // ErrorCode 2, as the "x" in "1 x" does.
  if (!QStringLiteral("),;<=>").contains(Cur()) && Cur() != QChar(0)) Error(2);
  return left;
}
