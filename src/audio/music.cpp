/*
 * Turns the text of a track into samples. Parser sorts the lines into header and blocks and fills
 * a Song with instruments and voices, with times counted in steps. MakePlan converts steps to
 * samples and splits the notes into distinct sounds and the places where they are heard, so a
 * sound that recurs is rendered once. RenderSound makes each sound and MixSlice adds the placed
 * copies into any stretch of the mix, which lets callers share the work between threads; Render
 * does it all in one go.
 */
#include "audio/music.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <set>

#include "audio/recipe.h"

namespace tc::music {
namespace {

// Run keeps no line without words, so words[0] can be read without a check.
struct Line {
    int no = 0;
    std::vector<std::string> words;
};

struct Block {
    std::string kind;  // "instrument", "pattern" or "voice"
    std::vector<std::string> args;
    int line = 0;
    std::vector<Line> body;
};

// A stretch of notes with steps counted from its own start.
struct Seq {
    std::vector<Note> notes;
    int64_t steps = 0;
};

constexpr int kMaxNesting = 8;
// The marks multiply: '!!' gives 1.35 * 1.35 = 1.8225, and '!?' gives 0.675.
constexpr float kAccent = 1.35f, kSoft = 0.5f;

// Keeps references to the path, the song and the error list, so it must not outlive them. An error
// is recorded and parsing goes on where it can, so one pass reports several mistakes.
class Parser {
public:
    Parser(const std::string& path, Song& song, std::vector<std::string>& errors)
        : path_(path), song_(song), errors_(errors) {}

    void Fail(int line, const std::string& message) {
        errors_.push_back(path_ + ":" + std::to_string(line) + ": " + message);
    }

    void Run(std::string_view text);

private:
    void Header(const Line& l);
    void ReadInstrument(const Block& b);
    void ReadVoice(const Block& b);
    // Appends a block body's notes to seq; pattern bodies and voice bodies share this.
    bool ReadBody(const std::vector<Line>& body, Seq& seq, int depth, bool voice, Voice* v);
    const Seq* Pattern(const std::string& name, int line, int depth);
    bool Token(const std::string& token, int line, Seq& seq, int64_t& defLen, long& lastNote);

    const std::string& path_;
    Song& song_;
    std::vector<std::string>& errors_;
    // The pointers lead into the blocks vector local to Run, which no longer grows once this is
    // filled. They are good only until Run returns.
    std::map<std::string, const Block*> patterns_;
    // Pattern hands out pointers to these values. A map keeps its elements in place as others are
    // added, which nested patterns rely on.
    std::map<std::string, Seq> expanded_;
    std::map<std::string, bool> expanding_;
    std::set<std::string> failed_;
    std::map<std::string, size_t> instruments_;
};

// The range is checked while the value is still a double, so the cast cannot overflow. A NaN fails
// the comparison with its own floor. On failure out keeps its value.
bool Whole(const std::string& word, double lo, double hi, int& out) {
    double x;
    if (!ParseNumber(word, x) || x != std::floor(x) || x < lo || x > hi) return false;
    out = static_cast<int>(x);
    return true;
}

// "a4", "c#5", "eb3" as a frequency in Hz (A4 = 440); nothing else is a pitch.
bool PitchOf(const std::string& word, double& freq) {
    // Semitones above c, because octave numbers change at c and not at a. For 'eb3' that is 4 - 1
    // = 3, so midi is 12 * 4 + 3 = 51 and the frequency 440 * 2^(-18/12), about 155.6 Hz.
    static const int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (word.size() < 2 || word[0] < 'a' || word[0] > 'g') return false;
    int semi = kSemis[word[0] - 'a'];
    size_t i = 1;
    if (word[i] == '#') {
        ++semi;
        // Only a 'b' after the first letter can be a flat: 'b4' is the note b, 'bb4' is b flat.
        ++i;
    } else if (word[i] == 'b' && i + 1 < word.size()) {
        --semi;
        ++i;
    }
    int octave;
    if (!Whole(word.substr(i), 0, 9, octave)) return false;
    const int midi = 12 * (octave + 1) + semi;
    freq = 440.0 * std::exp2((midi - 69) / 12.0);
    return true;
}

// Blocks are first collected and then read in a fixed order: the header, since step and bar sizes
// govern the notes, then instruments and patterns, then the voices that name them. A source can
// therefore list its blocks in any order, and a pattern can play one defined further down.
void Parser::Run(std::string_view text) {
    std::vector<Block> blocks;
    Block* open = nullptr;
    int lineNo = 0;
    size_t pos = 0;
    std::vector<Line> header;
    // The <= lets a last line without a newline through. At the end eol is the text's size, so pos
    // becomes one more and the loop stops.
    while (pos <= text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        Line l{++lineNo, SplitWords(text.substr(pos, eol - pos))};
        pos = eol + 1;
        if (l.words.empty()) continue;
        const std::string& key = l.words[0];
        if (key == "instrument" || key == "pattern" || key == "voice") {
            // The stray opening line is dropped and the outer block stays open, so the lines that
            // follow still go to the outer one.
            if (open) {
                Fail(l.no, "'" + key + "' inside the " + open->kind + " begun on line " + std::to_string(open->line) +
                               " (missing 'end'?)");
                continue;
            }
            blocks.push_back({key, {l.words.begin() + 1, l.words.end()}, l.no, {}});
            // This pointer would dangle if blocks grew, but a block is added only while open is
            // null, and open is set anew straight after.
            open = &blocks.back();
        } else if (key == "end") {
            if (!open) Fail(l.no, "'end' with nothing to end");
            open = nullptr;
        } else if (open) {
            open->body.push_back(std::move(l));
        } else {
            header.push_back(std::move(l));
        }
    }
    if (open) Fail(open->line, "the " + open->kind + " begun here has no 'end'");

    for (const Line& l : header) Header(l);
    // The remaining blocks are still read, to report their mistakes too; ReadVoice leaves out its
    // length check while bars is 0.
    if (song_.bars <= 0) Fail(1, "no 'bars' line: the track needs a length");

    for (const Block& b : blocks) {
        if (b.kind == "instrument") ReadInstrument(b);
        if (b.kind == "pattern") {
            if (b.args.size() != 1) Fail(b.line, "'pattern' takes one name");
            else if (!patterns_.emplace(b.args[0], &b).second) Fail(b.line, "a second pattern '" + b.args[0] + "'");
        }
    }
    for (const Block& b : blocks)
        if (b.kind == "voice") ReadVoice(b);
    if (song_.voices.empty()) Fail(1, "no voices");
}

// A key given twice keeps its last valid value, and a bad value leaves the song's earlier one in
// place.
void Parser::Header(const Line& l) {
    const std::string& key = l.words[0];
    const size_t n = l.words.size() - 1;
    const std::string arg = n >= 1 ? l.words[1] : "";
    double x = 0;
    int k = 0;
    if (n != 1) {
        Fail(l.no, "'" + key + "' takes one value");
    } else if (key == "tempo") {
        if (ParseNumber(arg, x) && x >= 20 && x <= 400) song_.tempo = x;
        else Fail(l.no, "tempo: '" + arg + "' is not a tempo from 20 to 400");
    } else if (key == "steps") {
        if (Whole(arg, 1, 16, k)) song_.stepsPerBeat = k;
        else Fail(l.no, "steps: '" + arg + "' is not a whole number from 1 to 16");
    } else if (key == "bar") {
        if (Whole(arg, 1, 128, k)) song_.barSteps = k;
        else Fail(l.no, "bar: '" + arg + "' is not a whole number of steps from 1 to 128");
    } else if (key == "bars") {
        if (Whole(arg, 1, 1000, k)) song_.bars = k;
        else Fail(l.no, "bars: '" + arg + "' is not a whole number from 1 to 1000");
    } else if (key == "loop") {
        if (arg == "yes" || arg == "no") song_.loop = arg == "yes";
        else Fail(l.no, "loop: 'yes' or 'no'");
    } else if (key == "peak") {
        if (ParseNumber(arg, x) && x >= 0 && x <= 1) song_.peak = x;
        else Fail(l.no, "peak: '" + arg + "' is not from 0 to 1");
    } else {
        Fail(l.no, "unknown key '" + key + "'");
    }
}

void Parser::ReadInstrument(const Block& b) {
    if (b.args.size() != 1) {
        Fail(b.line, "'instrument' takes one name");
        return;
    }
    Instrument ins;
    ins.name = b.args[0];
    synth::Layer* current = nullptr;
    for (const Line& l : b.body) {
        const std::string& key = l.words[0];
        std::vector<std::string> values(l.words.begin() + 1, l.words.end());
        double x;
        if (key == "layer" && values.empty()) {
            ins.layers.emplace_back();
            current = &ins.layers.back();
        } else if (key == "gate") {
            if (values.size() == 1 && ParseNumber(values[0], x) && x > 0 && x <= 1) ins.gate = x;
            else Fail(l.no, "gate: a share of the note from above 0 to 1");
        } else if (key == "oneshot" && values.empty()) {
            ins.oneshot = true;
        } else {
            // Layer keys before any 'layer' line open a first layer by themselves, so an
            // instrument with one layer needs no such line.
            if (!current) {
                ins.layers.emplace_back();
                current = &ins.layers.back();
            }
            std::string why;
            if (!SetLayerKey(*current, key, values, why))
                Fail(l.no, why.empty() ? "unknown key '" + key + "'" : key + ": " + why);
        }
    }
    if (ins.layers.empty()) Fail(b.line, "instrument '" + ins.name + "' has no layers");
    // The index is taken before the instrument is added, so it is the place the instrument is
    // about to get. On a repeated name the first one stays and this one is not stored.
    if (!instruments_.emplace(ins.name, song_.instruments.size()).second) {
        Fail(b.line, "a second instrument '" + ins.name + "'");
        return;
    }
    song_.instruments.push_back(std::move(ins));
}

// Expands a pattern once and returns the stored notes on later calls. Callers must not change
// them: ReadBody copies each note before it shifts or transposes it. Null means the failure has
// been reported.
const Seq* Parser::Pattern(const std::string& name, int line, int depth) {
    if (auto it = expanded_.find(name); it != expanded_.end()) return &it->second;
    auto p = patterns_.find(name);
    if (p == patterns_.end()) {
        Fail(line, "no pattern '" + name + "'");
        return nullptr;
    }
    if (failed_.count(name)) return nullptr;  // reported once, where it went wrong
    // expanding_ marks the patterns now being read, so meeting one again is a cycle, direct or
    // through others. The depth limit also ends long chains: a voice asks at depth 0, so nine
    // nested patterns pass and a tenth, not yet expanded, fails.
    if (depth > kMaxNesting || expanding_[name]) {
        Fail(line, "pattern '" + name + "' plays itself");
        return nullptr;
    }
    expanding_[name] = true;
    Seq seq;
    const bool ok = ReadBody(p->second->body, seq, depth + 1, false, nullptr);
    expanding_[name] = false;
    if (!ok) {
        failed_.insert(name);
        return nullptr;
    }
    return &expanded_.emplace(name, std::move(seq)).first->second;
}

// Reads one word and adds to seq. defLen and lastNote belong to the caller and carry over from
// word to word and line to line; lastNote is an index into seq.notes, or -1 when there is nothing
// to hold.
bool Parser::Token(const std::string& raw, int line, Seq& seq, int64_t& defLen, long& lastNote) {
    if (raw == "|") {
        // Steps count from the start of this body, so inside a pattern bars are measured from the
        // pattern's own beginning. With bars of 16, a bar line after 20 steps is reported as 4
        // steps in.
        if (seq.steps % song_.barSteps != 0) {
            Fail(line, "bar line " + std::to_string(seq.steps % song_.barSteps) + " steps into a bar of " +
                           std::to_string(song_.barSteps));
            return false;
        }
        return true;
    }
    float gain = 1;
    std::string token;
    // Accent marks are stripped wherever they stand in the word, before the length and pitch are
    // read.
    for (char c : raw) {
        if (c == '!') gain *= kAccent;
        else if (c == '?') gain *= kSoft;
        else token += c;
    }
    int64_t len = defLen;
    if (size_t colon = token.find(':'); colon != std::string::npos) {
        int k;
        if (!Whole(token.substr(colon + 1), 1, 4096, k)) {
            Fail(line, "'" + raw + "': the length after ':' is a whole number of steps");
            return false;
        }
        // A length sticks until the next one is given: 'a4:2 b4 c5:4' lasts 2, 2 and 4 steps.
        len = defLen = k;
        token.resize(colon);
    }
    if (token == "." || token == "r") {
        seq.steps += len;
        // Clearing lastNote keeps a '-' after a rest from stretching the note before the rest.
        lastNote = -1;
        return true;
    }
    if (token == "-") {
        if (lastNote < 0) {
            Fail(line, "'-' holds a note, and there is none just before it");
            return false;
        }
        // The note grows instead of a new one starting, so 'a4:4 -' is one attack lasting 8 steps.
        // A bar line leaves lastNote alone, so a note can be held across it.
        seq.notes[static_cast<size_t>(lastNote)].length += len;
        seq.steps += len;
        return true;
    }
    Note note;
    note.step = seq.steps;
    note.length = len;
    note.gain = gain;
    if (token == "x") {
        // Frequency 0 stands for no pitch; MakePlan then uses the layer's own frequency.
        note.freqs.push_back(0);
    } else {
        size_t start = 0;
        // The <= makes an empty piece reach PitchOf and be refused, so 'a4+' and a word made only
        // of accent marks are errors instead of notes with missing pitches.
        while (start <= token.size()) {
            size_t plus = token.find('+', start);
            if (plus == std::string::npos) plus = token.size();
            double f;
            if (!PitchOf(token.substr(start, plus - start), f)) {
                Fail(line, "'" + raw + "' is not a note (a4, c#5, eb3, x, '.', '-' or '|')");
                return false;
            }
            note.freqs.push_back(f);
            start = plus + 1;
        }
    }
    lastNote = static_cast<long>(seq.notes.size());
    seq.notes.push_back(std::move(note));
    seq.steps += len;
    return true;
}

bool Parser::ReadBody(const std::vector<Line>& body, Seq& seq, int depth, bool voice, Voice* v) {
    bool ok = true;
    // Each body starts from one beat as its length, so a pattern sounds the same whatever length
    // was in force where it is played.
    int64_t defLen = song_.stepsPerBeat;
    long lastNote = -1;
    for (const Line& l : body) {
        const std::string& key = l.words[0];
        // The voice flag also guards v, which is null for a pattern. There 'echo' goes on to
        // Token, which refuses it as a note.
        if (voice && key == "echo") {
            double t, fb;
            if (l.words.size() == 3 && ParseNumber(l.words[1], t) && t > 0 && t <= 2 && ParseNumber(l.words[2], fb) &&
                fb >= 0 && fb < 1) {
                v->echoTime = t;
                v->echoFeedback = fb;
            } else {
                Fail(l.no, "echo: a delay in seconds (up to 2) and a feedback from 0 to below 1");
                ok = false;
            }
            continue;
        }
        if (key == "play") {
            for (size_t i = 1; i < l.words.size(); ++i) {
                std::string ref = l.words[i];
                int times = 1, shift = 0;
                // The count is cut off before the shift is looked for, so the shift must be
                // written first: 'riff^-12*4' plays riff four times an octave down, while
                // 'riff*4^-12' fails because '4^-12' is no number.
                if (size_t star = ref.find('*'); star != std::string::npos) {
                    if (!Whole(ref.substr(star + 1), 1, 256, times)) {
                        Fail(l.no, "'" + l.words[i] + "': the count after '*' is a whole number");
                        ok = false;
                        continue;
                    }
                    ref.resize(star);
                }
                if (size_t caret = ref.find('^'); caret != std::string::npos) {
                    if (!Whole(ref.substr(caret + 1), -48, 48, shift)) {
                        Fail(l.no, "'" + l.words[i] + "': the shift after '^' is a whole number of semitones");
                        ok = false;
                        continue;
                    }
                    ref.resize(caret);
                }
                const Seq* p = Pattern(ref, l.no, depth);
                if (!p) {
                    ok = false;
                    continue;
                }
                // Twelve semitones give a ratio of 2 and -12 gives 0.5. A note without pitch has
                // frequency 0 and is unchanged by it.
                const double ratio = std::exp2(shift / 12.0);
                for (int t = 0; t < times; ++t) {
                    for (Note n : p->notes) {
                        n.step += seq.steps;
                        for (double& f : n.freqs) f *= ratio;
                        seq.notes.push_back(std::move(n));
                    }
                    // Moving on by the pattern's steps, and not to the end of its last note, keeps
                    // the rests at its end.
                    seq.steps += p->steps;
                }
            }
            // A '-' on the next line must not lengthen a note that came from a pattern.
            lastNote = -1;
            continue;
        }
        // After a wrong token the rest of the line would only report bar lines out of place.
        for (const std::string& w : l.words) {
            if (!Token(w, l.no, seq, defLen, lastNote)) {
                ok = false;
                break;
            }
        }
    }
    return ok;
}

void Parser::ReadVoice(const Block& b) {
    if (b.args.size() < 2 || b.args.size() > 3) {
        Fail(b.line, "'voice' takes a name, an instrument and an optional volume");
        return;
    }
    Voice v;
    v.name = b.args[0];
    auto ins = instruments_.find(b.args[1]);
    if (ins == instruments_.end()) {
        Fail(b.line, "no instrument '" + b.args[1] + "'");
        return;
    }
    v.instrument = ins->second;
    // ParseNumber may already have written to v.volume when the range check fails, but v is then
    // dropped.
    if (b.args.size() == 3 && !(ParseNumber(b.args[2], v.volume) && v.volume >= 0 && v.volume <= 4)) {
        Fail(b.line, "voice volume: '" + b.args[2] + "' is not from 0 to 4");
        return;
    }
    Seq seq;
    if (!ReadBody(b.body, seq, 0, true, &v)) return;
    const int64_t length = int64_t(song_.bars) * song_.barSteps;
    // A looping voice must fill the track exactly, or its repeats would not line up with the other
    // voices. One that does not loop may stop early. With 8 bars of 16 steps, 120 steps are
    // refused in a loop and accepted otherwise.
    if (song_.bars > 0 && (song_.loop ? seq.steps != length : seq.steps > length)) {
        Fail(b.line, "voice '" + v.name + "' lasts " + std::to_string(seq.steps) + " steps, the track " +
                         std::to_string(length));
        return;
    }
    v.notes = std::move(seq.notes);
    v.steps = seq.steps;
    song_.voices.push_back(std::move(v));
}

// d[i] += g * s[i]. Written four at a time so the compiler packs each group into one vector
// operation: mixing copies tens of millions of samples.
void AddScaled(float* __restrict d, const float* __restrict s, size_t n, float g) {
    // The __restrict pointers promise that d and s do not overlap; the caller must see to that.
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        d[i] += g * s[i];
        d[i + 1] += g * s[i + 1];
        d[i + 2] += g * s[i + 2];
        d[i + 3] += g * s[i + 3];
    }
    // Adds the up to three samples left after the groups of four.
    for (; i < n; ++i) d[i] += g * s[i];
}

// Negative times become 0 first, because a negative value cast to size_t would be huge.
size_t SamplesOf(double seconds) { return static_cast<size_t>(std::lround(std::max(0.0, seconds) * synth::kSampleRate)); }

}  // namespace

// Success means that this call added no error, so the list may already hold messages from other
// files. After a failure out can be partly filled.
bool ParseSong(std::string_view text, const std::string& name, const std::string& path, Song& out,
               std::vector<std::string>& errors) {
    const size_t before = errors.size();
    out = Song{};
    out.name = name;
    Parser(path, out, errors).Run(text);
    return errors.size() == before;
}

// The step is rounded once and positions are multiples of it, so voices cannot drift apart. Tempo
// 120 with 4 steps a beat gives 60 / 480 = 0.125 s a step. The lower bound of 1 keeps a step from
// vanishing.
size_t StepSamples(const Song& song) {
    return std::max<size_t>(1, SamplesOf(60.0 / (song.tempo * song.stepsPerBeat)));
}

size_t TrackSamples(const Song& song) { return StepSamples(song) * size_t(song.bars) * size_t(song.barSteps); }

// Goes through each voice, note, pitch and layer, and makes one placement per echo tap. Sounds say
// what to render, placements when and how loud, so notes that differ only in time or gain share a
// sound.
Plan MakePlan(const Song& song) {
    Plan plan;
    const size_t step = StepSamples(song);
    std::map<std::tuple<size_t, size_t, double, size_t>, size_t> known;
    // Starting from the track's nominal length means a track that does not loop is never cut
    // shorter than its bars, even when the last notes end early.
    size_t end = TrackSamples(song);
    for (const Voice& v : song.voices) {
        const Instrument& ins = song.instruments.at(v.instrument);
        // The echo: each repeat is the dry sound again, later and softer.
        const size_t echoStep = std::max<size_t>(1, SamplesOf(v.echoTime));
        std::vector<float> taps{1.f};
        // Feedback 0.5 gives 1, 0.5, 0.25, 0.125, 0.0625 and 0.03125, and stops at 0.015625, below
        // 0.02. With strong feedback the size test stops it at the dry sound and eight repeats.
        // Feedback 0 adds no repeat.
        if (v.echoTime > 0)
            for (double g = v.echoFeedback; taps.size() <= 8 && g >= 0.02; g *= v.echoFeedback) taps.push_back(float(g));
        for (const Note& note : v.notes) {
            const double seconds = double(size_t(note.length) * step) / synth::kSampleRate;
            for (double pitch : note.freqs) {
                for (size_t li = 0; li < ins.layers.size(); ++li) {
                    const synth::Layer& l = ins.layers[li];
                    Sound sound;
                    sound.instrument = v.instrument;
                    sound.layer = li;
                    sound.freq = (pitch > 0 ? pitch : l.freq) * std::exp2(l.transpose / 12.0);
                    // A oneshot ignores the note's length and holds for the layer's sustain.
                    // Otherwise the hold is the gated share of the note less the attack: a note of
                    // 0.4 s, gate 0.5 and attack 0.05 s, if that exceeds kMinEdge, leaves 0.15 s.
                    // Very short notes hold for 0.
                    sound.hold = ins.oneshot ? SamplesOf(l.sustain)
                                             : SamplesOf(std::max(0.0, ins.gate * seconds - std::max(l.attack, synth::kMinEdge)));
                    sound.length = synth::LayerLength(l, double(sound.hold) / synth::kSampleRate);
                    const auto key = std::make_tuple(sound.instrument, sound.layer, sound.freq, sound.hold);
                    // The index offered is the one a new sound would get. If the key is known,
                    // emplace changes nothing and it->second is the earlier sound's index.
                    auto [it, fresh] = known.emplace(key, plan.sounds.size());
                    if (fresh) plan.sounds.push_back(sound);
                    const size_t at = size_t(note.step) * step + SamplesOf(l.delay);
                    for (size_t t = 0; t < taps.size(); ++t) {
                        // Gains multiply: an accented note of 1.35 in a voice of volume 0.5 at an
                        // echo tap of 0.5 is mixed at 0.3375.
                        plan.placements.push_back({it->second, at + t * echoStep, note.gain * float(v.volume) * taps[t]});
                        end = std::max(end, at + t * echoStep + sound.length);
                    }
                }
            }
        }
    }
    // A loop keeps its exact length, and MixSlice wraps tails that run past the end back to the
    // start. Otherwise the plan extends until the last echo has died away.
    plan.length = song.loop ? TrackSamples(song) : end;
    return plan;
}

std::vector<float> RenderSound(const Song& song, const Sound& sound) {
    std::vector<float> out;
    const synth::Layer& l = song.instruments.at(sound.instrument).layers.at(sound.layer);
    // Noise is seeded by what the sound is, so a drum hit is the same hit wherever it falls.
    uint32_t seed = synth::HashText(song.name + "/" + song.instruments[sound.instrument].name);
    // The first hash is passed on as the seed of the second, so the noise depends on both texts.
    seed = synth::HashText(std::to_string(sound.layer) + "/" + std::to_string(sound.freq) + "/" + std::to_string(sound.hold), seed);
    synth::RenderLayer(l, sound.freq, double(sound.hold) / synth::kSampleRate, 1.f, seed, out);
    return out;
}

// Adds to what mix holds, so the caller clears it first. It writes only from 'from' up to 'to',
// which lets threads mix separate slices of one buffer. The sounds must be in the order of
// plan.sounds.
void MixSlice(const Song& song, const Plan& plan, const std::vector<std::vector<float>>& sounds, size_t from, size_t to,
              float* mix) {
    const size_t n = plan.length;
    to = std::min(to, n);
    // Besides skipping empty slices, this returns when n is 0, before the remainder by n below.
    if (from >= to) return;
    for (const Placement& p : plan.placements) {
        const std::vector<float>& src = sounds[p.sound];
        // The sound covers [start, start + size) of a timeline that, for a loop, repeats every
        // n samples: add each copy of the slice that it overlaps.
        const size_t start = song.loop ? p.at % n : p.at;
        // base is the slice's start in successive passes of the loop. With n 100, a sound of 30
        // samples at 90 and the slice 0 to 50, base 0 overlaps nothing; base 100 overlaps from 100
        // to 120, so samples 10 to 29 of the sound are added at 0 to 19 of the mix.
        for (size_t base = from; base < start + src.size(); base += n) {
            const size_t lo = std::max(base, start), hi = std::min(base + (to - from), start + src.size());
            if (lo < hi) AddScaled(mix + (lo - base + from), src.data() + (lo - start), hi - lo, p.gain);
            // Without a loop the timeline does not repeat, so a single pass is right.
            if (!song.loop) break;
        }
    }
}

// A wanted peak of 0 leaves the level as mixed, and a silent mix is left alone to avoid dividing
// by 0.
void ScaleToPeak(const Song& song, std::vector<float>& mix) {
    if (song.peak <= 0) return;
    float peak = 0;
    for (float s : mix) peak = std::max(peak, std::fabs(s));
    if (peak > 0)
        for (float& s : mix) s *= float(song.peak) / peak;
}

std::vector<float> Render(const Song& song) {
    const Plan plan = MakePlan(song);
    std::vector<std::vector<float>> sounds;
    for (const Sound& s : plan.sounds) sounds.push_back(RenderSound(song, s));
    std::vector<float> mix(plan.length, 0.f);
    MixSlice(song, plan, sounds, 0, plan.length, mix.data());
    ScaleToPeak(song, mix);
    return mix;
}

// Writes the repeats out as notes of one long track that does not loop, so tails run on into the
// next repeat and past the end instead of wrapping.
std::vector<float> RenderStraight(const Song& song, int times) {
    Song straight = song;
    straight.loop = false;
    // Turns scaling off, so the samples keep the level at which they were added together.
    straight.peak = 0;
    const int64_t length = int64_t(song.bars) * song.barSteps;
    straight.bars = song.bars * times;
    for (Voice& v : straight.voices) {
        // A copy is needed because v.notes grows in the loop, which would upset reading from it
        // and would also repeat the notes just added.
        const std::vector<Note> once = v.notes;
        for (int t = 1; t < times; ++t) {
            for (Note n : once) {
                // Each repeat starts from the original step: with a length of 128, a note at step
                // 5 lands at 133 and then at 261.
                n.step += t * length;
                v.notes.push_back(n);
            }
        }
        v.steps = length * times;
    }
    return Render(straight);
}

}  // namespace tc::music
