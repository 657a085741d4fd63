// Counters, gauges and latency histograms that any part of the server bumps, written out in the
// Prometheus text format for an operator's scraper. A metric is registered once by name and
// labels and returned by reference; bumping it afterwards is one atomic add, no lock.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace rankserver {

// Label names and values of one series, in the order given.
using MetricLabels = std::vector<std::pair<std::string, std::string>>;

class Counter {
public:
    void add(std::uint64_t n = 1) { value_.fetch_add(n, std::memory_order_relaxed); }
    std::uint64_t value() const { return value_.load(std::memory_order_relaxed); }

private:
    std::atomic<std::uint64_t> value_{0};
};

// Durations counted into fixed buckets (upper bounds in seconds), with their sum.
class Histogram {
public:
    explicit Histogram(std::vector<double> bounds);
    void observe(std::chrono::microseconds took);
    const std::vector<double>& bounds() const { return bounds_; }
    // Observations at most bounds()[i] seconds (not cumulative).
    std::uint64_t bucket(std::size_t i) const { return buckets_[i].load(); }
    std::uint64_t count() const { return count_.load(); }
    double sumSeconds() const { return static_cast<double>(sumUs_.load()) / 1e6; }

private:
    std::vector<double> bounds_;
    std::unique_ptr<std::atomic<std::uint64_t>[]> buckets_;
    std::atomic<std::uint64_t> count_{0};
    std::atomic<std::uint64_t> sumUs_{0};
};

class Metrics {
public:
    // Upper bounds of the request latency buckets, in seconds.
    static const std::vector<double>& latencyBounds();

    // The series of `name` with `labels`, made on first use; `help` is kept from the first
    // registration of the name. References stay valid as long as the registry.
    Counter& counter(const std::string& name, const std::string& help,
                     const MetricLabels& labels = {});
    Histogram& histogram(const std::string& name, const std::string& help,
                         const MetricLabels& labels = {},
                         const std::vector<double>& bounds = latencyBounds());
    // A value read when the metrics are written out (open connections, a queue's length).
    void gauge(const std::string& name, const std::string& help, std::function<double()> read,
               const MetricLabels& labels = {});

    // Every metric in the Prometheus text exposition format (version 0.0.4).
    std::string text() const;

private:
    enum class Kind { counter, gauge, histogram };
    struct Series {
        MetricLabels labels;
        Counter* counter = nullptr;
        Histogram* histogram = nullptr;
        std::function<double()> gauge;
    };
    struct Family {
        Kind kind;
        std::string help;
        std::vector<Series> series;
    };
    Family& family(const std::string& name, Kind kind, const std::string& help);
    static Series* find(Family& f, const MetricLabels& labels);

    mutable std::mutex mutex_;
    std::map<std::string, Family> families_;
    std::deque<Counter> counters_;
    std::deque<Histogram> histograms_;
};

}  // namespace rankserver
