/*
 * Gives each hole of a course its loop, its number and the folder it goes to. NumberHoles has to
 * run first: it splits the holes into loops by their names, numbers each loop by tags and then
 * along the route, and sorts the holes by loop and number. HoleSets relies on that order, because
 * it groups neighbouring holes and reads a group's lowest and highest number off its first and
 * last hole. The sets it returns point into the caller's vector, so that vector must not grow or
 * be reordered while they are in use. Tags that go unused and folders that renumber their holes
 * are noted in the changes list.
 */
#include "Numbering.h"

#include "FolderName.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <regex>
#include <set>

namespace golfview::tools::import {
namespace {

constexpr int kHighestNumber = 99;
// Also the highest number a back nine may hold, so a change here moves which loops pair up in
// HoleSets as well as where folders are cut.
constexpr int kHolesPerFolder = 18;
constexpr int kNine = 9;
// A name's remainder is a loop only where this many numbered lines share it.
constexpr int kLinesOfALoop = 3;

double Dist(const OGRPoint& a, const OGRPoint& b) {
    return std::hypot(a.getX() - b.getX(), a.getY() - b.getY());
}

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    // A value of blanks alone comes out empty, so a blank ref counts as no ref.
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Digits as a hole number, if they are one.
std::optional<int> HoleNumber(const std::string& digits) {
    // The length is checked before stoi so that a long run of digits cannot overflow and throw.
    // Three digits leave room for leading zeros: "007" gives 7, "100" fails the range below and
    // "0012" fails here.
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    const int n = std::stoi(digits);
    if (n < 1 || n > kHighestNumber) return std::nullopt;
    return n;
}

// By points at a string literal, so nothing owns or frees it; it stays empty when there is no
// Number.
struct OwnNumber {
    std::optional<int> Number;
    const char* By = "";
};

// An unusable ref does not end the search. With ref "12A" and name "Hole 12" the ref is reported,
// since it is not digits throughout, and the name then gives 12. When both fail, `problems` gets
// two entries; when it is null the reasons are dropped.
OwnNumber NumberAndSource(const Feature& line, std::vector<std::string>* problems) {
    static const std::regex digits(R"(\d+)");
    const std::string ref = Trim(Tag(line, "ref"));
    if (!ref.empty()) {
        const bool allDigits = std::all_of(ref.begin(), ref.end(),
                                           [](unsigned char c) { return std::isdigit(c) != 0; });
        if (const auto n = allDigits ? HoleNumber(ref) : std::nullopt) return {n, "ref"};
        if (problems) {
            problems->push_back(fmt::format("ref \"{}\" is no hole number from 1 to {}: not used",
                                            ref, kHighestNumber));
        }
    }
    const std::string name = Tag(line, "name");
    std::smatch m;
    // Only the first run of digits counts: "Course 2 Hole 14" gives 2, and "2024 Hole 5" gives a
    // problem instead of 5. The match holds iterators into `name`, which is why the tag is kept in
    // a local string.
    if (std::regex_search(name, m, digits)) {
        if (const auto n = HoleNumber(m.str())) return {n, "name"};
        if (problems) {
            problems->push_back(
                fmt::format("the number {} in its name is no hole number from 1 to {}: not used",
                            m.str(), kHighestNumber));
        }
    }
    return {};
}

// ---- loops ---------------------------------------------------------------------------------

// Words a hole's name has beside its number that name no loop.
bool HoleWord(const std::string& word) {
    // Entries must be in lower case, because the word is lowered before it is looked up.
    static const std::set<std::string> words = {"hole", "holes", "trou", "loch", "bahn",
                                                "hoyo", "buca",  "no",   "nr",   "n\xc2\xb0"};
    return words.count(Lower(word)) > 0;
}

// A name without its number and the words around it that say "hole".
std::string NameBesideNumber(const std::string& name) {
    static const std::regex digits(R"(\d+)");
    std::smatch m;
    // The number becomes a space, so that "Pines7North" gives two words and not one. A name
    // without digits is used whole, which lets a hole without a number still join a loop.
    const std::string rest =
        std::regex_search(name, m, digits) ? m.prefix().str() + " " + m.suffix().str() : name;
    // Words are joined again with single spaces, in their order and their own case. "Hole 4
    // (Pines)" loses the 4, then "Hole" as a hole word and the brackets as separators, and "Pines"
    // is left.
    std::string out, word;
    auto flush = [&] {
        if (!word.empty() && !HoleWord(word)) out += (out.empty() ? "" : " ") + word;
        word.clear();
    };
    for (const char ch : rest) {
        // std::isspace is undefined for negative values, which the bytes of UTF-8 letters can be
        // as plain char.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (std::isspace(c) || std::strchr("()[]{}-:.,#/;|_", ch) != nullptr) {
            flush();
        } else {
            word += ch;
        }
    }
    // The last word has no separator after it, so it would be lost without this call.
    flush();
    return out;
}

struct LoopName {
    std::string Text;
    bool Tagged = false;  // golf:course:name
};

// The tag may come from any of the hole's lines, and the first that has one wins; the name is read
// from the main line only.
LoopName LoopNameOf(const Hole& h) {
    for (const LineOfPlay& l : h.Lines) {
        if (const std::string c = Trim(Tag(*l.Line, "golf:course:name")); !c.empty())
            return {c, true};
    }
    return {NameBesideNumber(Tag(*h.Line, "name")), false};
}

// The loops of a course, each hole's by its index; none when fewer than two loops are named.
std::vector<std::string> Loops(const std::vector<Hole>& holes) {
    // Both maps are keyed by the lowered text, so "Pines" and "PINES" count as one loop.
    std::map<std::string, int> numbered;
    std::map<std::string, bool> tagged;
    std::vector<LoopName> names;
    for (const Hole& h : holes) {
        names.push_back(LoopNameOf(h));
        const std::string key = Lower(names.back().Text);
        if (key.empty()) continue;
        if (names.back().Tagged) tagged[key] = true;
        // A hole without a usable number does not help its loop reach kLinesOfALoop, but it joins
        // the loop below if the others make one.
        if (NumberOf(*h.Line)) ++numbered[key];
    }
    std::set<std::string> loops;
    for (const auto& [key, n] : numbered) {
        if (n >= kLinesOfALoop) loops.insert(key);
    }
    // A tagged loop needs no minimum count: one hole that carries the tag is enough.
    for (const auto& [key, t] : tagged) loops.insert(key);
    std::vector<std::string> out(holes.size());
    // A single loop name tells no holes apart, so every entry stays empty and the course is
    // numbered as one group.
    if (loops.size() < 2) return out;
    std::map<std::string, std::string> shown;  // each loop as its first line writes it
    for (std::size_t i = 0; i < holes.size(); ++i) {
        const std::string key = Lower(names[i].Text);
        if (!loops.count(key)) continue;
        // emplace keeps the entry already there, so all holes of a loop get the spelling of its
        // first one. NumberHoles and HoleSets compare loops exactly and would split "Pines" from
        // "PINES" otherwise.
        out[i] = shown.emplace(key, names[i].Text).first->second;
    }
    return out;
}

// ---- numbers -------------------------------------------------------------------------------
// A line's own number (ref, else name) where it has one not taken by an earlier line of its
// loop; the rest follow the route — from hole 1 (or the tee nearest the clubhouse, or the first
// line), each next hole is the line not yet visited whose tee lies nearest the last green — and
// take the smallest free number above the hole before them, up to the number of holes; past
// that the smallest free one from 1, and a higher one only once 1 to N are all taken.

std::set<int> NumberByTags(const std::vector<Hole*>& holes, std::vector<Change>& changes) {
    // Numbers are given in the order of the holes, so of two holes with ref 7 the first keeps it
    // and the second stays at 0, which leaves it to the route.
    std::set<int> taken;
    std::map<int, const Feature*> by;
    for (Hole* h : holes) {
        for (const LineOfPlay& l : h->Lines) {
            std::vector<std::string> problems;
            const OwnNumber own = NumberAndSource(*l.Line, &problems);
            for (const std::string& p : problems) {
                changes.push_back({l.Line, p});
                h->Warnings.push_back(p);
            }
            // 0 stands for "not numbered yet". Further lines of a numbered hole are still read
            // above for their problems, but cannot change its number.
            if (!own.Number || h->Number != 0) continue;
            if (taken.count(*own.Number)) {
                const std::string why =
                    fmt::format("its number {} is taken by {}: numbered by the route", *own.Number,
                                by[*own.Number]->Id);
                changes.push_back({l.Line, why});
                h->Warnings.push_back(why);
                continue;
            }
            h->Number = *own.Number;
            h->NumberedBy = own.By;
            taken.insert(*own.Number);
            by[*own.Number] = l.Line;
        }
    }
    return taken;
}

// Returns an index into `holes`, in this order of preference: hole 1, the unnumbered hole whose
// tee is nearest the first clubhouse with an anchor, the first hole.
std::size_t RouteStart(const std::vector<Hole*>& holes,
                       const std::vector<const Feature*>& members) {
    for (std::size_t i = 0; i < holes.size(); ++i) {
        if (holes[i]->Number == 1) return i;
    }
    for (const Feature* f : members) {
        if (Tag(*f, "golf") != "clubhouse" || !f->Local) continue;
        const auto club = AnchorOf(*f->Local);
        if (!club) continue;
        std::size_t first = 0;
        double best = INFINITY;
        for (std::size_t i = 0; i < holes.size(); ++i) {
            // Holes with a number are passed over so that the start takes the smallest free
            // number. If all have one, index 0 is returned, and the walk then has nothing to give
            // out.
            if (holes[i]->Number != 0) continue;
            const double d = Dist(holes[i]->Start, *club);
            if (d < best) {
                best = d;
                first = i;
            }
        }
        return first;
    }
    return 0;
}

// Greedy walk from each green to the nearest tee not yet visited; on equal distances the earlier
// hole wins. It needs at least one hole, since `first` is marked before anything is checked, and
// NumberGroup returns early for an empty group.
std::vector<std::size_t> Route(const std::vector<Hole*>& holes, std::size_t first) {
    std::vector<bool> visited(holes.size(), false);
    std::vector<std::size_t> route{first};
    visited[first] = true;
    while (route.size() < holes.size()) {
        const OGRPoint& green = holes[route.back()]->End;
        std::size_t next = 0;
        double best = INFINITY;
        for (std::size_t i = 0; i < holes.size(); ++i) {
            if (visited[i]) continue;
            const double d = Dist(holes[i]->Start, green);
            if (d < best) {
                best = d;
                next = i;
            }
        }
        visited[next] = true;
        route.push_back(next);
    }
    return route;
}

void NumberGroup(const std::vector<Hole*>& holes, const std::vector<const Feature*>& members,
                 std::vector<Change>& changes) {
    std::set<int> taken = NumberByTags(holes, changes);
    if (holes.empty()) return;
    const int count = static_cast<int>(holes.size());
    // Captures `taken` by reference, so it sees the numbers handed out during the walk.
    auto smallestFree = [&](int from) {
        int n = from;
        while (taken.count(n)) ++n;
        return n;
    };
    int previous = 0;
    for (std::size_t i : Route(holes, RouteStart(holes, members))) {
        Hole& h = *holes[i];
        if (h.Number == 0) {
            int n = smallestFree(previous + 1);
            // Keeps numbers within the count of holes where it can. With three holes on the route
            // and only the middle one tagged, as 3, the first gets 1; the last would get 4, which
            // is above 3, so it takes the free 2.
            if (n > count) n = std::min(n, smallestFree(1));
            h.Number = n;
            h.NumberedBy = "route";
            taken.insert(n);
        }
        // Set for tagged holes too, so numbering goes on from the tag: after a hole tagged 12 the
        // next one tries 13.
        previous = h.Number;
    }
}

// ---- folders -------------------------------------------------------------------------------

int FirstNumberOfSet(int set) { return (set - 1) * kHolesPerFolder + 1; }

// A folder of holes from 10 up alone (a back nine) numbers them from its lowest as hole 1: the
// viewer and the tools open hole 1 first.
void BackNineAlone(HoleSet& set, std::vector<Change>& changes) {
    // Works on InFolder, so that must be set before, and the set needs at least one hole. Numbers
    // 10 to 18 give a lowest of 10, 9 is taken off each, and they become 1 to 9. Number itself
    // keeps its value.
    int lowest = std::numeric_limits<int>::max();
    for (const Hole* h : set.Holes) lowest = std::min(lowest, h->InFolder);
    if (lowest <= kNine) return;
    for (Hole* h : set.Holes) h->InFolder -= lowest - 1;
    changes.push_back(
        {set.Holes.front()->Line,
         fmt::format("holes {} to {} alone: their folder numbers them from 1 (hole {} is its "
                     "hole 1)",
                     set.Holes.front()->Number, set.Holes.back()->Number,
                     set.Holes.front()->Number)});
}

std::string Joined(const std::string& prefix, const std::string& name) {
    return prefix.empty() ? name : prefix + "-" + name;
}

// The folders of one group of holes (a loop, or a course without loops), by number.
std::vector<HoleSet> SetsOfGroup(const std::vector<Hole*>& holes, const std::string& loop,
                                 std::vector<Change>& changes) {
    // Expects the holes sorted by number and at least one of them, as front() and back() are read
    // as lowest and highest.
    std::vector<HoleSet> sets;
    const std::string prefix = FolderName(loop);
    // The count of holes decides here, not the highest number, so nine holes numbered 19 to 27
    // still make one folder.
    if (static_cast<int>(holes.size()) <= kHolesPerFolder) {
        HoleSet& set = sets.emplace_back();
        set.Holes = holes;
        if (!loop.empty()) set.Loops.push_back(loop);
        const int highest = holes.back()->Number;
        if (highest <= kHolesPerFolder) {
            for (Hole* h : holes) h->InFolder = h->Number;
        } else {
            // Counting closes gaps: 19, 21 and 22 become 1, 2 and 3. The result starts at 1, so
            // BackNineAlone leaves it as it is.
            int n = 0;
            for (Hole* h : holes) h->InFolder = ++n;
            changes.push_back(
                {holes.back()->Line,
                 fmt::format("{} holes numbered up to {}: one folder numbers them 1 to {} in "
                             "their order",
                             holes.size(), highest, n)});
        }
        BackNineAlone(set, changes);
        set.Name =
            prefix.empty() ? fmt::format("holes-{}-{}", holes.front()->Number, highest) : prefix;
        return sets;
    }
    std::map<int, HoleSet> bySet;
    for (Hole* h : holes) {
        // Hole 20 gives 19 / 18 + 1 = set 2, which starts at 19, so it is hole 2 of its folder.
        // The map keeps the sets in rising order.
        const int s = (h->Number - 1) / kHolesPerFolder + 1;
        h->InFolder = h->Number - FirstNumberOfSet(s) + 1;
        bySet[s].Holes.push_back(h);
    }
    for (auto& [s, set] : bySet) {
        // The name starts at the set's first possible number, even if that hole is absent: holes
        // 20 to 27 give "holes-19-27".
        set.Name = Joined(
            prefix, fmt::format("holes-{}-{}", FirstNumberOfSet(s), set.Holes.back()->Number));
        if (!loop.empty()) set.Loops.push_back(loop);
        BackNineAlone(set, changes);
        sets.push_back(std::move(set));
    }
    return sets;
}

}  // namespace

std::optional<int> NumberOf(const Feature& line, std::vector<std::string>* problems) {
    return NumberAndSource(line, problems).Number;
}

// Looks at this line alone, so it can return a text that Loops does not accept, such as a name
// only one hole has.
std::string LoopOf(const Feature& line) {
    if (const std::string c = Trim(Tag(line, "golf:course:name")); !c.empty()) return c;
    return NameBesideNumber(Tag(line, "name"));
}

// Holes must come in with Number 0. Any other value passes for a number already given but is not
// entered in `taken`, so it could be given out a second time.
void NumberHoles(std::vector<Hole>& holes, const std::vector<const Feature*>& members,
                 std::vector<Change>& changes) {
    const std::vector<std::string> loops = Loops(holes);
    // Loops in the order their first lines come; holes of no loop after them.
    std::vector<std::string> order;
    for (const std::string& l : loops) {
        if (!l.empty() && std::find(order.begin(), order.end(), l) == order.end())
            order.push_back(l);
    }
    // When no loops are named this is the only entry, and its group holds the whole course.
    order.push_back("");
    for (std::size_t i = 0; i < holes.size(); ++i) holes[i].Loop = loops[i];
    for (const std::string& loop : order) {
        std::vector<Hole*> group;
        for (Hole& h : holes) {
            if (h.Loop == loop) group.push_back(&h);
        }
        // Each loop has its own set of taken numbers, so two loops can both have holes 1 to 9.
        NumberGroup(group, members, changes);
    }
    // Has to come after all the numbering, because the groups above point at places in `holes`.
    // Every hole's loop is in `order`, so both searches find one.
    std::stable_sort(holes.begin(), holes.end(), [&](const Hole& a, const Hole& b) {
        const auto ra = std::find(order.begin(), order.end(), a.Loop) - order.begin();
        const auto rb = std::find(order.begin(), order.end(), b.Loop) - order.begin();
        return ra != rb ? ra < rb : a.Number < b.Number;
    });
}

std::vector<HoleSet> HoleSets(std::vector<Hole>& holes, std::vector<Change>& changes) {
    // The groups in the holes' order: one per loop, or one of them all.
    std::vector<std::pair<std::string, std::vector<Hole*>>> groups;
    for (Hole& h : holes) {
        // Compares with the last group only; holes not sorted by loop would give the same loop
        // several groups.
        if (groups.empty() || groups.back().first != h.Loop) groups.push_back({h.Loop, {}});
        groups.back().second.push_back(&h);
    }
    // A back nine (holes 10-18 alone) plays after the front nine (1-9 alone) whose last green
    // lies nearest its first tee.
    auto front = [](const std::vector<Hole*>& g) {
        return !g.empty() && g.back()->Number <= kNine;
    };
    auto back = [](const std::vector<Hole*>& g) {
        return !g.empty() && g.front()->Number > kNine && g.back()->Number <= kHolesPerFolder;
    };
    std::map<std::size_t, std::size_t> backOf;  // front group -> back group
    std::set<std::size_t> paired;
    // Back nines choose in the order of their loops, and a front nine once taken is not offered
    // again. Groups without a loop name take no part.
    for (std::size_t b = 0; b < groups.size(); ++b) {
        if (groups[b].first.empty() || !back(groups[b].second)) continue;
        std::size_t best = groups.size();
        double bestDistance = INFINITY;
        for (std::size_t f = 0; f < groups.size(); ++f) {
            if (groups[f].first.empty() || !front(groups[f].second) || paired.count(f)) continue;
            const double d = Dist(groups[f].second.back()->End, groups[b].second.front()->Start);
            if (d < bestDistance) {
                bestDistance = d;
                best = f;
            }
        }
        // A back nine that finds no partner goes through SetsOfGroup below and becomes holes 1 to
        // 9 of its own folder.
        if (best == groups.size()) continue;
        paired.insert(best);
        paired.insert(b);
        backOf[best] = b;
    }
    std::vector<HoleSet> sets;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto& [loop, group] = groups[g];
        if (const auto it = backOf.find(g); it != backOf.end()) {
            const auto& [backLoop, backHoles] = groups[it->second];
            HoleSet& set = sets.emplace_back();
            set.Holes = group;
            set.Holes.insert(set.Holes.end(), backHoles.begin(), backHoles.end());
            // Numbers can be used as they are: the front nine stays at 9 or below and the back
            // nine starts above it, so none meet.
            for (Hole* h : set.Holes) h->InFolder = h->Number;
            set.Loops = {loop, backLoop};
            set.Name = FolderName(loop) + "-" + FolderName(backLoop);
            continue;
        }
        // Front nines of a pair were handled above, so this skips the back nines already in a
        // folder.
        if (paired.count(g)) continue;
        for (HoleSet& set : SetsOfGroup(group, loop, changes)) sets.push_back(std::move(set));
    }
    // Folder names stay apart where two loops' names make the same one.
    std::set<std::string> names;
    for (HoleSet& set : sets) {
        if (set.Name.empty()) set.Name = "holes";
        std::string name = set.Name;
        // Tries suffixes from 2 up against the final names so far. A second "pines" becomes
        // "pines-2", and a later loop that is itself named "pines-2" becomes "pines-2-2".
        for (int n = 2; names.count(name); ++n) name = fmt::format("{}-{}", set.Name, n);
        set.Name = name;
        names.insert(name);
    }
    return sets;
}

}  // namespace golfview::tools::import
