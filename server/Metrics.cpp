/*
 * Registers metrics under a mutex and writes them out as Prometheus text. A registration finds or
 * makes the family for the name, then the series for the labels, and the counters and histograms
 * live in deques so that adding more does not move those already handed out. Callers then bump
 * them through atomics without the mutex, so text() may read values while they change and has to
 * keep each histogram's lines consistent itself.
 */
#include "server/Metrics.h"

#include <cstdio>
#include <stdexcept>

namespace rankserver {

namespace {

// A label value with backslash, double quote and line feed escaped, as the format asks.
void appendLabelValue(std::string& out, const std::string& value) {
    for (char c : value) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out.push_back(c);
        }
    }
}

// A non-empty `le` is added as the last label, giving for example {board=\"x\",le=\"0.25\"}; with
// neither labels nor `le` no braces are written.
void appendLabels(std::string& out, const MetricLabels& labels, const std::string& le = "") {
    if (labels.empty() && le.empty()) return;
    out.push_back('{');
    bool first = true;
    for (const auto& [k, v] : labels) {
        if (!first) out.push_back(',');
        first = false;
        out += k + "=\"";
        appendLabelValue(out, v);
        out.push_back('"');
    }
    if (!le.empty()) {
        if (!first) out.push_back(',');
        out += "le=\"" + le + "\"";
    }
    out.push_back('}');
}

std::string number(double v) {
    char text[64];
    // Seventeen significant digits let a double be read back exactly, at the price of 0.1 showing
    // as 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

void appendHelp(std::string& out, const std::string& help) {
    for (char c : help) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out.push_back(c);
        }
    }
}

}  // namespace

// The array is sized from the member, not the parameter, which has been moved from by then; this
// relies on bounds_ being declared before buckets_.
Histogram::Histogram(std::vector<double> bounds)
    : bounds_(std::move(bounds)),
      buckets_(std::make_unique<std::atomic<std::uint64_t>[]>(bounds_.size())) {
    for (std::size_t i = 0; i < bounds_.size(); ++i) buckets_[i].store(0);
}

void Histogram::observe(std::chrono::microseconds took) {
    double s = static_cast<double>(took.count()) / 1e6;
    // The bounds must ascend, as the first one that fits takes the observation. With the default
    // bounds 3000 microseconds is 0.003 s and lands under 0.005, while 12 s fits no bucket and
    // shows only in the count and the sum.
    for (std::size_t i = 0; i < bounds_.size(); ++i) {
        if (s <= bounds_[i]) {
            buckets_[i].fetch_add(1, std::memory_order_relaxed);
            break;
        }
    }
    count_.fetch_add(1, std::memory_order_relaxed);
    // A negative duration adds 0, since it would wrap around in the unsigned sum.
    sumUs_.fetch_add(static_cast<std::uint64_t>(std::max<std::int64_t>(0, took.count())),
                     std::memory_order_relaxed);
}

const std::vector<double>& Metrics::latencyBounds() {
    static const std::vector<double> bounds = {0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005,
                                               0.01,   0.025,   0.05,   0.1,   0.25,   0.5,
                                               1,      2.5,     5,      10};
    return bounds;
}

Metrics::Family& Metrics::family(const std::string& name, Kind kind, const std::string& help) {
    auto [it, made] = families_.try_emplace(name, Family{kind, help, {}});
    // A family is written with a single TYPE line, so a name cannot serve two kinds.
    if (!made && it->second.kind != kind) {
        throw std::logic_error("metric " + name + " registered as two kinds");
    }
    return it->second;
}

Metrics::Series* Metrics::find(Family& f, const MetricLabels& labels) {
    // Labels are compared in order: the same pairs given in another order make a second series.
    for (auto& s : f.series) {
        if (s.labels == labels) return &s;
    }
    return nullptr;
}

Counter& Metrics::counter(const std::string& name, const std::string& help,
                          const MetricLabels& labels) {
    std::lock_guard lock(mutex_);
    Family& f = family(name, Kind::counter, help);
    if (Series* s = find(f, labels)) return *s->counter;
    Counter& c = counters_.emplace_back();
    f.series.push_back(Series{labels, &c, nullptr, {}});
    return c;
}

Histogram& Metrics::histogram(const std::string& name, const std::string& help,
                              const MetricLabels& labels, const std::vector<double>& bounds) {
    std::lock_guard lock(mutex_);
    Family& f = family(name, Kind::histogram, help);
    // A series that exists keeps its first bounds; the ones passed now are ignored.
    if (Series* s = find(f, labels)) return *s->histogram;
    Histogram& h = histograms_.emplace_back(bounds);
    f.series.push_back(Series{labels, nullptr, &h, {}});
    return h;
}

void Metrics::gauge(const std::string& name, const std::string& help, std::function<double()> read,
                    const MetricLabels& labels) {
    std::lock_guard lock(mutex_);
    Family& f = family(name, Kind::gauge, help);
    if (Series* s = find(f, labels)) {
        s->gauge = std::move(read);
        return;
    }
    f.series.push_back(Series{labels, nullptr, nullptr, std::move(read)});
}

std::string Metrics::text() const {
    std::lock_guard lock(mutex_);
    std::string out;
    for (const auto& [name, f] : families_) {
        out += "# HELP " + name + " ";
        appendHelp(out, f.help);
        out += "\n# TYPE " + name + " ";
        out += f.kind == Kind::counter ? "counter" : f.kind == Kind::gauge ? "gauge" : "histogram";
        out.push_back('\n');
        for (const Series& s : f.series) {
            if (f.kind == Kind::counter) {
                out += name;
                appendLabels(out, s.labels);
                out += " " + std::to_string(s.counter->value()) + "\n";
            } else if (f.kind == Kind::gauge) {
                out += name;
                appendLabels(out, s.labels);
                // The callback runs with the registry's mutex held, so it must not register
                // metrics or call text() on the same registry.
                out += " " + number(s.gauge ? s.gauge() : 0) + "\n";
            } else {
                const Histogram& h = *s.histogram;
                // Read the count first: buckets bumped meanwhile can only make the cumulative
                // counts larger, and +Inf is written as the larger of the two.
                std::uint64_t total = h.count();
                std::uint64_t cumulative = 0;
                for (std::size_t i = 0; i < h.bounds().size(); ++i) {
                    // Buckets are stored apart and summed here: 2, 0 and 3 are written as 2, 2 and
                    // 5.
                    cumulative += h.bucket(i);
                    out += name + "_bucket";
                    appendLabels(out, s.labels, number(h.bounds()[i]));
                    out += " " + std::to_string(cumulative) + "\n";
                }
                // If the count was read as 5 and the buckets then add up to 6, both +Inf and
                // _count say 6, so the cumulative counts never fall.
                total = std::max(total, cumulative);
                out += name + "_bucket";
                appendLabels(out, s.labels, "+Inf");
                out += " " + std::to_string(total) + "\n";
                out += name + "_sum";
                appendLabels(out, s.labels);
                out += " " + number(h.sumSeconds()) + "\n";
                out += name + "_count";
                appendLabels(out, s.labels);
                out += " " + std::to_string(total) + "\n";
            }
        }
    }
    return out;
}

}  // namespace rankserver
