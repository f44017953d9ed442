/*
 * Writes the computed figures as one JSON object, in a single pass from top to bottom. JsonWriter
 * appends to a string and places the commas, while the functions after it lay out the fields;
 * nothing checks the nesting, so each key needs exactly one value and each Open its Close. Text
 * values are converted from the log's code page to UTF-8 and then escaped, and unknown times
 * become null.
 */
#include "report/report_json.h"

#include <cstdio>

#include "rules/bands.h"

namespace kolvarn {

namespace {

// Recent QSOs the live dashboard lists.
constexpr size_t kRecentQsos = 12;

// The commas hang on first_, which is true wherever none is due: at the start, after an opening
// bracket and after a key. Open('['), Number(1), Number(2), Close(']') gives [1,2].
class JsonWriter {
 public:
  explicit JsonWriter(CodePage page) : page_(page) {}

  void Open(char bracket) {
    Separate();
    out_ += bracket;
    first_ = true;
  }
  void Close(char bracket) {
    out_ += bracket;
    // The closed array or object was itself a value, so whatever follows it at the outer level
    // needs a comma.
    first_ = false;
  }
  void Key(std::string_view name) {
    Separate();
    out_ += JsonString(name);
    out_ += ':';
    first_ = true;  // the value follows without a comma
  }
  // The conversion has to come first, because JsonString looks for UTF-8 sequences.
  void Text(std::string_view log_text) {
    Separate();
    out_ += JsonString(TextToUtf8(page_, log_text));
  }
  void Number(int64_t value) {
    Separate();
    out_ += std::to_string(value);
  }
  void Bool(bool value) {
    Separate();
    out_ += value ? "true" : "false";
  }
  void Time(int64_t minute) {
    if (minute == kNoTime) {
      Separate();
      out_ += "null";
    } else {
      Text(ReportTimeText(minute));
    }
  }
  // Key with a value in one call.
  void Field(std::string_view name, std::string_view text) {
    Key(name);
    Text(text);
  }
  void Field(std::string_view name, int64_t value) {
    Key(name);
    Number(value);
  }
  void TimeField(std::string_view name, int64_t minute) {
    Key(name);
    Time(minute);
  }
  template <typename Counts>
  void Bands(std::string_view name, const Counts& by_band) {
    Key(name);
    Open('[');
    // Element 0 of the counters is unused, so the array written starts with band 1 and matches the
    // order of the top-level "bands" list.
    for (int b = 1; b <= kBandCount; ++b) Number(by_band[static_cast<size_t>(b)]);
    Close(']');
  }

  // name: an array of one object per item, its fields written by each(item).
  template <typename Items, typename Write>
  void Objects(std::string_view name, const Items& items, Write each) {
    Key(name);
    Open('[');
    for (const auto& item : items) {
      Open('{');
      // The callback writes keyed fields only; the braces around them belong to this loop.
      each(item);
      Close('}');
    }
    Close(']');
  }

  // Moves the text out, so the writer is finished after this call.
  std::string Take() { return std::move(out_); }

 private:
  void Separate() {
    if (!first_) out_ += ',';
    first_ = false;
  }

  CodePage page_;
  std::string out_;
  bool first_ = true;
};

void WriteCounters(JsonWriter& w, const BandCounters& c) {
  w.Field("cw", c.QsosCw);
  w.Field("ssb", c.QsosSsb);
  // The cast makes the addition 64 bits wide.
  w.Field("qsos", static_cast<int64_t>(c.QsosCw) + c.QsosSsb);
  w.Field("points", c.Points);
  w.Field("dxcc", c.DxccMults);
  w.Field("oblasts", c.OblastMults);
}

void WriteWindow(JsonWriter& w, std::string_view name, const ReportWindow& window) {
  w.Key(name);
  w.Open('{');
  w.Field("minutes", window.Minutes);
  w.Field("qsos", window.Qsos);
  w.TimeField("start", window.Start);
  w.Close('}');
}

void WriteGroups(JsonWriter& w, std::string_view name, const std::vector<ReportGroup>& groups) {
  w.Objects(name, groups, [&w](const ReportGroup& g) {
    w.Field("name", g.Name);
    w.Field("qsos", g.Qsos);
    w.Field("points", g.Points);
    w.Bands("bands", g.ByBand);
    w.Key("hours");
    w.Open('[');
    // Entry i belongs to entry i of the top-level "hours" list, which holds the start time.
    for (const int n : g.Hours) w.Number(n);
    w.Close(']');
    WriteWindow(w, "best60", g.Best60);
  });
}

// Writes an object without a key, so it has to be called inside an open array.
void WriteQso(JsonWriter& w, const ReportQso& q) {
  w.Open('{');
  w.TimeField("t", q.Minute);
  w.Field("band", ShortBandLabel(q.Band));
  w.Field("mode", q.Mode == 2 ? "SSB" : "CW");
  w.Field("call", q.Call);
  w.Field("sent", q.Sent);
  w.Field("rcvd", q.Rcvd);
  w.Field("points", q.Points);
  // Key and Bool are called separately because a bool handed to Field would convert to int64_t and
  // come out as 0 or 1.
  w.Key("dupe");
  w.Bool(q.Dupe);
  w.Field("pc", q.Pc);
  w.Field("operator", q.Operator);
  w.Close('}');
}

}  // namespace

// Returns the text with its quotes. Bytes from 0x80 up are copied as they are, apart from the two
// line separators, so the input must already be UTF-8.
std::string JsonString(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + 2);
  out += '"';
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // U+2028 and U+2029 end a line in older JavaScript.
    if (c == 0xE2 && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(utf8[i + 2]) == 0xA8 || static_cast<unsigned char>(utf8[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(utf8[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '&') {
      char escape[8];
      (void)std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

// `page` must be the code page the log was written in, since the figures still hold the log's raw
// bytes and do not say which it is.
std::string ReportFiguresJson(const ReportFigures& f, CodePage page) {
  JsonWriter w(page);
  w.Open('{');
  w.Field("format", "kolvarn-report 1");
  w.Key("station");
  w.Open('{');
  w.Field("call", f.Station.Call);
  w.Field("contest", f.Station.Contest);
  w.Field("entry", f.Station.Entry);
  w.Field("name", f.Station.Name);
  w.Close('}');
  w.Key("bands");
  w.Open('[');
  for (int b = 1; b <= kBandCount; ++b) w.Text(ShortBandLabel(b));
  w.Close(']');
  w.Key("modes");
  w.Open('[');
  w.Text("CW");
  w.Text("SSB");
  w.Close(']');

  w.Key("score");
  w.Open('{');
  w.Key("bands");
  w.Open('[');
  for (int b = 1; b <= kBandCount; ++b) {
    w.Open('{');
    w.Field("band", ShortBandLabel(b));
    WriteCounters(w, f.Score[static_cast<size_t>(b)]);
    w.Close('}');
  }
  w.Close(']');
  w.Key("total");
  w.Open('{');
  // Index 7 holds the totals over the bands, which were written from 1 to kBandCount above.
  WriteCounters(w, f.Score[7]);
  w.Close('}');
  w.Field("mults", static_cast<int64_t>(f.Score[7].DxccMults) + f.Score[7].OblastMults);
  w.Field("claimed", f.ClaimedScore);
  w.Close('}');

  w.Field("qsos", static_cast<int64_t>(f.Qsos.size()));
  w.Field("dupes", f.Dupes);
  w.Field("untimed", f.UntimedQsos);
  w.TimeField("first", f.First);
  w.TimeField("last", f.Last);
  WriteWindow(w, "best10", f.Best10);
  WriteWindow(w, "best60", f.Best60);

  w.Objects("hours", f.Hours, [&w](const ReportHour& h) {
    w.TimeField("start", h.Start);
    w.Bands("bands", h.ByBand);
    w.Key("modes");
    w.Open('[');
    w.Number(h.ByMode[1]);
    w.Number(h.ByMode[2]);
    w.Close(']');
    w.Field("total", h.Total);
  });

  w.Key("rate");
  w.Open('[');
  for (const ReportRatePoint& r : f.Rate) {
    // Each point is a bare pair of time and count, so the order of the two calls is what tells
    // them apart.
    w.Open('[');
    w.Time(r.Minute);
    w.Number(r.Qsos);
    w.Close(']');
  }
  w.Close(']');

  // [time, qsos, points, dxcc, oblasts, score] after each QSO, in log order.
  w.Key("progress");
  w.Open('[');
  for (const ReportProgress& p : f.Progress) {
    w.Open('[');
    // An untimed QSO is written too, with null as its time, so that positions here equal QSO
    // numbers in the log.
    w.Time(p.Minute);
    w.Number(p.Qsos);
    w.Number(p.Points);
    w.Number(p.DxccMults);
    w.Number(p.OblastMults);
    w.Number(p.Score);
    w.Close(']');
  }
  w.Close(']');

  w.Key("newMults");
  w.Open('[');
  for (size_t i = 0; i < f.Qsos.size(); ++i) {
    const ReportQso& q = f.Qsos[i];
    // One QSO can bring both kinds of multiplier and then gets two entries, the DXCC one first.
    for (const bool dxcc : {true, false}) {
      const std::string& label = dxcc ? q.NewDxcc : q.NewOblast;
      if (label.empty()) continue;
      w.Open('{');
      w.TimeField("t", q.Minute);
      w.Field("kind", dxcc ? "dxcc" : "oblast");
      w.Field("label", label);
      w.Field("band", ShortBandLabel(q.Band));
      w.Field("call", q.Call);
      // Zero-based position in the log, which is also the position in "progress".
      w.Field("index", static_cast<int64_t>(i));
      w.Close('}');
    }
  }
  w.Close(']');

  w.Objects("bandRuns", f.BandRuns, [&w](const ReportBandRun& r) {
    w.TimeField("start", r.Start);
    w.TimeField("end", r.End);
    w.Field("band", ShortBandLabel(r.Band));
    w.Field("qsos", r.Qsos);
  });

  w.Objects("continents", f.Continents, [&w](const ReportCount& c) {
    w.Field("name", c.Name);
    w.Field("qsos", c.Qsos);
  });
  w.Objects("entities", f.Entities, [&w](const ReportCount& c) {
    w.Field("name", c.Name);
    w.Field("continent", c.Group);
    w.Field("qsos", c.Qsos);
  });
  w.Objects("oblasts", f.Oblasts, [&w](const ReportOblast& o) {
    w.Field("code", o.Code);
    w.Bands("bands", o.ByBand);
  });

  w.Key("dupeList");
  w.Open('[');
  for (const ReportQso& q : f.Qsos) {
    // Log order, untimed dupes included.
    if (q.Dupe) WriteQso(w, q);
  }
  w.Close(']');
  w.Objects("serialGaps", f.SerialGaps, [&w](const ReportSerialGap& g) {
    w.Field("from", g.From);
    w.Field("to", g.To);
  });
  w.Objects("serialRepeats", f.SerialRepeats, [&w](const ReportSerialRepeat& r) {
    w.Field("serial", r.Serial);
    w.Field("times", r.Times);
  });
  w.Objects("offTimes", f.OffTimes, [&w](const ReportOffTime& o) {
    w.TimeField("start", o.Start);
    w.TimeField("end", o.End);
    w.Field("minutes", o.Minutes);
  });

  WriteGroups(w, "pcs", f.Pcs);
  WriteGroups(w, "operators", f.Operators);

  w.Key("recent");
  w.Open('[');
  // The comparison guards the unsigned subtraction, which would wrap round for a log of fewer than
  // 12 QSOs.
  const size_t from = f.Qsos.size() > kRecentQsos ? f.Qsos.size() - kRecentQsos : 0;
  // Newest first. i stands one past the QSO written, so it can count down without going below
  // zero: 20 QSOs give from = 8 and the indexes 19 down to 8.
  for (size_t i = f.Qsos.size(); i > from; --i) WriteQso(w, f.Qsos[i - 1]);
  w.Close(']');
  w.Close('}');
  return w.Take();
}

// source.Page has to be set before this call; it plays no part in the figures, just in the
// conversion of their texts.
std::string ReportDataJson(const ReportSource& source, const ReferenceTables& ref) {
  return ReportFiguresJson(ComputeReportFigures(source, ref), source.Page);
}

}  // namespace kolvarn
