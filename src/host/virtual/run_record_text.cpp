/*
 * Writes a run's record as lines of text or as an address's query, and reads either form back. The
 * two readers only split and decode their input into name and value items; ReadItems then checks
 * order, ranges and repeats, so both forms obey the same rules. It fills a record of its own and
 * hands that over after the last check, so a refused input leaves the caller's record as it was.
 * The readers return what is wrong as text, and nothing on success.
 */
#include "host/virtual/run_record_text.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "host/virtual/seed_and_keys.h"
#include "machine/clock.h"
#include "machine/decimal.h"

namespace {

constexpr std::string_view Header = "quimbarone-record";
// The layout of the text form alone: a query carries the render version but no format.
constexpr int Format = 1;
// The most work one look may count: a day. More could only be made up, and would overflow the
// schedule.
constexpr std::int64_t MostWork = 86'400'000'000'000;
// What the status of a run can be, and how long its arguments.
constexpr int MostStatus = 255;
// In bytes after decoding, so an escape such as %20 counts as one.
constexpr std::size_t MostArguments = 4096;
// The last tick the clock can count with a day's move on top: past it the schedule's
// nanoseconds would overflow.
constexpr std::int64_t MostTick =
    (INT64_MAX - MostWork) / (TickPeriodNumerator * 1'000'000'000) - 1;
// How much of a value a fault quotes.
constexpr std::size_t MostQuoted = 40;

// A value as a fault quotes it: on one line, however long, whatever bytes an address decoded.
std::string Quoted(std::string_view value) {
  std::string out = "\"";
  // The cut comes first and substr stops at the end, so a short value is quoted whole; a longer
  // one gets dots after its first 40 bytes.
  for (char c : value.substr(0, MostQuoted)) {
    auto byte = static_cast<unsigned char>(c);
    out += byte >= ' ' && byte < 0x7f ? c : '?';
  }
  return out + (value.size() > MostQuoted ? "...\"" : "\"");
}

// Escapes what an address or Unpercent would take for something else, so that one encoding serves
// both forms: "a b" becomes "a%20b", and "+" becomes "%2B", which the query's reader would
// otherwise turn into a space.
std::string Percent(std::string_view text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would index outside Hex below.
    auto byte = static_cast<unsigned char>(c);
    if (byte > ' ' && byte < 0x7f && byte != '%' && byte != '&' && byte != '+' && byte != '=' &&
        byte != '#') {
      out += c;
    } else {
      out += '%';
      out += Hex[byte >> 4];
      out += Hex[byte & 15];
    }
  }
  return out;
}

// Takes small letters too, though Percent writes capitals; -1 for anything else.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// An address's form may write a space as "+".
std::optional<std::string> Unpercent(std::string_view text, bool plusIsSpace) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (plusIsSpace && text[i] == '+') {
      out += ' ';
      continue;
    }
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must be there: in "a%4" the sign is at 1 and the size is 3, so the text is
    // refused.
    if (i + 2 >= text.size()) return std::nullopt;
    int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    // Onto the second digit, which the loop's own step then passes. A decoded byte is not looked
    // at again: "%2525" gives "%25".
    i += 2;
  }
  return out;
}

// VALUE@WHEN, both decimal numbers within their bounds.
template <typename Value>
std::optional<std::pair<Value, std::int64_t>> ParseAt(std::string_view text, Value most,
                                                      std::int64_t mostWhen) {
  std::size_t at = text.find('@');
  if (at == std::string_view::npos) return std::nullopt;
  // Both numbers may be 0; a caller that needs more, as ReadItems does for a move's work, checks
  // that itself.
  auto value = ParseNumber<Value>(text.substr(0, at), 0, most);
  auto when = ParseNumber<std::int64_t>(text.substr(at + 1), 0, mostWhen);
  if (!value || !when) return std::nullopt;
  return std::pair{*value, *when};
}

// The items of a record, in the order the text has them, from render on; the values as they
// are meant (the arguments decoded).
struct Item {
  // As written: neither reader decodes a name.
  std::string name;
  std::string value;
};

// where names the items in a fault ("line"), counting from first.
std::optional<std::string> ReadItems(const std::vector<Item>& items, std::string_view where,
                                     std::size_t first, RunRecord& record) {
  RunRecord read;
  // Flags, since the values in read cannot tell an item that was given from one left out.
  bool seeded = false, argued = false, ended = false;
  std::size_t place = 0;
  auto Fault = [&](const std::string& what) {
    return std::string(where) + " " + std::to_string(place + first) + ": " + what;
  };
  for (; place < items.size(); ++place) {
    const auto& [name, value] = items[place];
    const std::string shown = Quoted(value);
    if (ended) return Fault(Quoted(name) + " after the end");
    // The version is settled before any other item is looked at, so a record of another version is
    // told as that and not as a bad key or move.
    if (place == 0) {
      if (name != "render") return Fault("the render version must come first");
      auto version = ParseNumber<int>(value, 0, 1'000'000);
      if (!version) return Fault("bad render version " + shown);
      if (*version != RenderVersion) {
        return "the record is of render version " + std::to_string(*version) +
               "; this program renders version " + std::to_string(RenderVersion);
      }
    } else if (name == "render") {
      return Fault("a second render version");
    } else if (name == "seed") {
      if (seeded) return Fault("a second seed");
      std::optional<std::uint64_t> seed = ParseSeed(value);
      if (!seed) return Fault("bad seed " + shown);
      read.seed = *seed;
      seeded = true;
    } else if (name == "arguments") {
      if (argued) return Fault("second arguments");
      if (value.size() > MostArguments) return Fault("arguments longer than the demo takes");
      read.arguments = value;
      argued = true;
    } else if (name == "key") {
      RecordedKey key;
      if (ParseKeyAtTick(value, key) != KeyFault::None) {
        return Fault("bad key " + shown + " (CODE@TICK)");
      }
      // Keys may share a tick and then keep their order; only a step back is refused.
      if (!read.keys.empty() && key.tick < read.keys.back().tick) {
        return Fault("key at tick " + std::to_string(key.tick) + " after one at tick " +
                     std::to_string(read.keys.back().tick));
      }
      read.keys.push_back(std::move(key));
    } else if (name == "move") {
      auto move = ParseAt<std::int64_t>(value, MostWork, INT64_MAX);
      if (!move || move->first <= TickNanoseconds(1)) {
        return Fault("bad move " + shown + " (WORK@LOOK, more than a tick of work)");
      }
      // Stricter than for keys: a look has one move at most, so an equal look is refused as well.
      if (!read.moves.empty() && move->second <= read.moves.back().look) {
        return Fault("move at look " + std::to_string(move->second) + " after one at look " +
                     std::to_string(read.moves.back().look));
      }
      // The text has the work first, ScheduleMove the look.
      read.moves.push_back({move->second, move->first});
    } else if (name == "end") {
      auto end = ParseAt<int>(value, MostStatus, INT64_MAX);
      if (!end) return Fault("bad end " + shown + " (STATUS@TICK)");
      // Apart from ParseAt's own bound, so that a well-formed tick that is too late gets its own
      // message and not "bad end".
      if (end->second > MostTick) {
        return Fault("an end at tick " + std::to_string(end->second) +
                     ", past the last the clock counts, " + std::to_string(MostTick));
      }
      read.status = end->first;
      read.lastTick = end->second;
      ended = true;
    } else {
      return Fault("unknown kind " + Quoted(name));
    }
  }
  // Told before the seed's test, which an empty list would fail too.
  if (items.empty()) return std::string("empty");
  if (!seeded) return std::string("no seed");
  if (!ended) return std::string("no end: the record is cut short");
  // The keys are in order, so the last one speaks for them all. As lastTick is at most MostTick,
  // this bounds their ticks too.
  if (!read.keys.empty() && read.keys.back().tick > read.lastTick) {
    return "a key at tick " + std::to_string(read.keys.back().tick) + ", past the run's end at " +
           std::to_string(read.lastTick);
  }
  record = std::move(read);
  return std::nullopt;
}

}  // namespace

// Puts render first and end last, as ReadItems demands. Keys and moves go out in the order the
// record holds them, so they must be sorted by tick and by look to be read back.
std::string RecordText(const RunRecord& record, std::string_view programVersion) {
  std::string text =
      std::string(Header) + " " + std::to_string(Format) + " " + std::string(programVersion) + "\n";
  text += "render " + std::to_string(RenderVersion) + "\n";
  text += "seed " + std::to_string(record.seed) + "\n";
  if (!record.arguments.empty()) text += "arguments " + Percent(record.arguments) + "\n";
  for (const RecordedKey& key : record.keys) text += "key " + KeyAtTickText(key) + "\n";
  for (const ScheduleMove& move : record.moves) {
    text += "move " + std::to_string(move.work) + "@" + std::to_string(move.look) + "\n";
  }
  text += "end " + std::to_string(record.status) + "@" + std::to_string(record.lastTick) + "\n";
  return text;
}

// Goes from coarse to fine, size, bytes, header and then lines, so that a file of another kind is
// refused as such before it is split.
std::optional<std::string> ReadRecordText(std::string_view text, RunRecord& record) {
  if (text.size() > RecordLimit) {
    return "larger than " + std::to_string(RecordLimit) + " bytes";
  }
  // A line may end in CR LF; a CR anywhere else is as binary as a NUL.
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    bool lineEnd = byte == '\n' || (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
    // A tab is refused as well, being below the space.
    if ((byte < ' ' && !lineEnd) || byte >= 0x7f) {
      return std::string("not a run record: it holds bytes that are not text");
    }
  }
  if (!text.starts_with(std::string(Header) + " ")) return std::string("not a run record");
  // The loop below rests on this: without a last newline find would give npos, end + 1 would wrap
  // to 0, and the text would be read from its start again.
  if (!text.ends_with('\n')) return std::string("the last line is cut short");
  std::vector<Item> items;
  std::size_t line = 0;
  for (std::size_t at = 0; at < text.size(); ++line) {
    std::size_t end = text.find('\n', at);
    std::string_view content = text.substr(at, end - at);
    at = end + 1;
    if (content.ends_with('\r')) content.remove_suffix(1);
    // Only the first space divides; later ones belong to the value. A line without one is all
    // name, and a blank line becomes an item with an empty name, which ReadItems refuses.
    std::size_t space = content.find(' ');
    std::string_view name = content.substr(0, space);
    std::string_view value = space == std::string_view::npos ? "" : content.substr(space + 1);
    // Later lines become items; the header goes on to the format's test below.
    if (line > 0) {
      // Only the arguments are escaped in this form, and a "+" in them stands for itself.
      std::optional<std::string> meant =
          name == "arguments" ? Unpercent(value, false) : std::string(value);
      if (!meant) return "line " + std::to_string(line + 1) + ": bad escape in the arguments";
      items.push_back({std::string(name), std::move(*meant)});
      continue;
    }
    // The writer's version after the format is passed over. Without a second space, npos makes the
    // whole value the format.
    std::size_t versionAt = value.find(' ');
    auto format = ParseNumber<int>(value.substr(0, versionAt), 0, 1'000'000);
    if (!format) return "line 1: bad format " + Quoted(value);
    if (*format != Format) {
      return "a record of format " + std::to_string(*format) + "; this program reads format " +
             std::to_string(Format);
    }
  }
  return ReadItems(items, "line", 2, record);
}

// Only the arguments need Percent: the rest is digits, "@" and ":", none of which divides a query.
std::string RecordQuery(const RunRecord& record) {
  std::string query = "render=" + std::to_string(RenderVersion);
  query += "&seed=" + std::to_string(record.seed);
  if (!record.arguments.empty()) query += "&arguments=" + Percent(record.arguments);
  for (const RecordedKey& key : record.keys) query += "&key=" + KeyAtTickText(key);
  for (const ScheduleMove& move : record.moves) {
    query += "&move=" + std::to_string(move.work) + "@" + std::to_string(move.look);
  }
  query += "&end=" + std::to_string(record.status) + "@" + std::to_string(record.lastTick);
  return query;
}

std::optional<std::string> ReadRecordQuery(std::string_view query, RunRecord& record) {
  if (query.size() > RecordLimit) return "larger than " + std::to_string(RecordLimit) + " bytes";
  std::vector<Item> items;
  // Reaching size itself is allowed: "a=1&" has size 4, and at goes 0, 4, 5, the middle step
  // giving an empty pair. An empty query makes one such step and is then told as empty by
  // ReadItems.
  for (std::size_t at = 0; at <= query.size();) {
    std::size_t end = query.find('&', at);
    if (end == std::string_view::npos) end = query.size();
    std::string_view pair = query.substr(at, end - at);
    at = end + 1;
    // Stray "&" signs are forgiven, and the item numbers in a message count only the pairs kept.
    if (pair.empty()) continue;
    // A pair without "=" is all name with an empty value.
    std::size_t equals = pair.find('=');
    std::optional<std::string> value =
        Unpercent(equals == std::string_view::npos ? "" : pair.substr(equals + 1), true);
    if (!value) return "bad escape in " + Quoted(pair);
    items.push_back({std::string(pair.substr(0, equals)), std::move(*value)});
  }
  return ReadItems(items, "item", 1, record);
}
