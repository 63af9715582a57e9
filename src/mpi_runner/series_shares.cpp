/*
 * Spreads batches of degree series requests over the MPI ranks and collects the answers on rank 0.
 * For a batch, runOnRanks sends the other ranks their shares, solves its own and then receives
 * theirs, while each of them loops in serveSeriesRequests: receive a share, solve it, send the
 * series back. Both sides rely on the order of messages, since neither requests nor series carry
 * their index in the batch. Rank 0 must call endSeriesService after the last batch, or the other
 * ranks stay blocked in receiveShare.
 */
#include "mpi_runner/series_shares.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mpi_runner/prime_shares.h"

namespace {

constexpr int seriesTag = 73;

// Differs from seriesTag, so requests going out and series coming back are told apart by tag as
// well as by direction.
constexpr int requestsTag = 72;

// A rank's share of a batch, sent from rank 0 after its count: per request the
// prime, the last degree and the sizes of its source and weights, then all their
// residues. A count of 0 ends the service.
void sendShare(const std::vector<DegreeSeriesRequest>& requests, int rank,
               MPI_Comm communicator, std::uint64_t* bytes) {
    // The count travels alone and first because the receiver needs it to size the header buffer,
    // and because its value 0 is the end signal, after which no further message follows.
    auto count = static_cast<std::int64_t>(requests.size());
    MPI_Send(&count, 1, MPI_INT64_T, rank, requestsTag, communicator);
    *bytes += sizeof count;
    if (count == 0) {
        return;
    }
    std::vector<std::int64_t> headers;
    std::vector<std::uint64_t> residues;
    for (const DegreeSeriesRequest& request : requests) {
        // Four numbers per request, in the order in which receiveShare reads them back at 4 * k to
        // 4 * k + 3; a change here needs the same change there.
        headers.insert(headers.end(), {static_cast<std::int64_t>(request.prime), request.lastDegree,
                                       static_cast<std::int64_t>(request.source.size()),
                                       static_cast<std::int64_t>(request.weights.size())});
        // The residues of all requests lie end to end without separators, source before weights;
        // only the sizes in the headers tell where one list stops.
        residues.insert(residues.end(), request.source.begin(), request.source.end());
        residues.insert(residues.end(), request.weights.begin(), request.weights.end());
    }
    auto total = static_cast<std::int64_t>(residues.size());
    MPI_Send(headers.data(), static_cast<int>(headers.size()), MPI_INT64_T, rank, requestsTag,
             communicator);
    // Sent ahead of the residues so that the receiver can size its buffer; it equals the sum of
    // all source and weights sizes in the headers.
    MPI_Send(&total, 1, MPI_INT64_T, rank, requestsTag, communicator);
    MPI_Send(residues.data(), static_cast<int>(total), MPI_UINT64_T, rank, requestsTag,
             communicator);
    *bytes += sizeof total + headers.size() * sizeof(std::int64_t) +
              residues.size() * sizeof(std::uint64_t);
}

// The share that rank 0 sends this rank; empty when the service ends.
std::vector<DegreeSeriesRequest> receiveShare(MPI_Comm communicator) {
    std::int64_t count = 0;
    MPI_Recv(&count, 1, MPI_INT64_T, 0, requestsTag, communicator, MPI_STATUS_IGNORE);
    if (count == 0) {
        return {};
    }
    std::vector<std::int64_t> headers(4 * static_cast<std::size_t>(count));
    MPI_Recv(headers.data(), static_cast<int>(headers.size()), MPI_INT64_T, 0, requestsTag,
             communicator, MPI_STATUS_IGNORE);
    std::int64_t total = 0;
    MPI_Recv(&total, 1, MPI_INT64_T, 0, requestsTag, communicator, MPI_STATUS_IGNORE);
    std::vector<std::uint64_t> residues(static_cast<std::size_t>(total));
    MPI_Recv(residues.data(), static_cast<int>(total), MPI_UINT64_T, 0, requestsTag, communicator,
             MPI_STATUS_IGNORE);
    std::vector<DegreeSeriesRequest> requests(static_cast<std::size_t>(count));
    // A cursor that cuts the flat residues back into lists. If request 0 has sizes 5 and 3, its
    // source is residues 0 to 4, its weights 5 to 7, and request 1 starts at 8.
    auto from = residues.begin();
    for (std::size_t k = 0; k < requests.size(); ++k) {
        DegreeSeriesRequest& request = requests[k];
        request.prime = static_cast<std::uint64_t>(headers[4 * k]);
        request.lastDegree = headers[4 * k + 1];
        auto sourceSize = static_cast<std::ptrdiff_t>(headers[4 * k + 2]);
        auto weightsSize = static_cast<std::ptrdiff_t>(headers[4 * k + 3]);
        request.source.assign(from, from + sourceSize);
        from += sourceSize;
        request.weights.assign(from, from + weightsSize);
        from += weightsSize;
    }
    return requests;
}

// Copies the chosen requests in the order of the indices, so position k of the share stands for
// indices[k] of the batch. The callers rely on this to put the solved series back in place.
std::vector<DegreeSeriesRequest> shareOf(const std::vector<DegreeSeriesRequest>& requests,
                                         const std::vector<std::size_t>& indices) {
    std::vector<DegreeSeriesRequest> share;
    share.reserve(indices.size());
    for (std::size_t index : indices) {
        share.push_back(requests[index]);
    }
    return share;
}

// One message per series: the last nonzero degree and the length, then the residues.
void sendSeries(const DegreeSeries& series, MPI_Comm communicator) {
    std::int64_t header[2] = {series.lastNonzeroDegree,
                              static_cast<std::int64_t>(series.sequence.size())};
    MPI_Send(header, 2, MPI_INT64_T, 0, seriesTag, communicator);
    MPI_Send(series.sequence.data(), static_cast<int>(series.sequence.size()), MPI_UINT64_T, 0,
             seriesTag, communicator);
}

DegreeSeries receiveSeries(int source, MPI_Comm communicator, std::uint64_t* bytes) {
    std::int64_t header[2] = {0, 0};
    MPI_Recv(header, 2, MPI_INT64_T, source, seriesTag, communicator, MPI_STATUS_IGNORE);
    DegreeSeries series;
    series.lastNonzeroDegree = header[0];
    // The length from the header makes room before the residues are received into the sequence.
    series.sequence.resize(static_cast<std::size_t>(header[1]));
    MPI_Recv(series.sequence.data(), static_cast<int>(header[1]), MPI_UINT64_T, source, seriesTag,
             communicator, MPI_STATUS_IGNORE);
    *bytes += sizeof header + series.sequence.size() * sizeof(std::uint64_t);
    return series;
}

// Runs one batch on rank 0 and fills the series in the order of the requests. It returns only
// after every series of the batch has arrived, so no message of one batch is left over for the
// next.
bool runOnRanks(const DegreeSystem& system, const std::vector<DegreeSeriesRequest>& requests,
                std::int32_t threads, const ExactProgressObserver& observer,
                std::vector<DegreeSeries>& series, MPI_Comm communicator,
                SeriesTraffic& traffic) {
    int ranks = 1;
    MPI_Comm_size(communicator, &ranks);
    // A rank whose share is empty (fewer requests than ranks) waits for the next.
    for (int rank = 1; rank < ranks; ++rank) {
        std::vector<DegreeSeriesRequest> share =
            shareOf(requests, primesOfRank(requests.size(), rank, ranks));
        // An empty share must not be sent: its count of 0 would end that rank's service, and the
        // rank would miss later batches. The receiving loop below expects nothing from such a rank
        // either, as its index list is empty.
        if (!share.empty()) {
            sendShare(share, rank, communicator, &traffic.bytesOut);
        }
    }
    ++traffic.batches;
    traffic.requests += static_cast<std::int64_t>(requests.size());
    std::vector<std::size_t> mine = primesOfRank(requests.size(), 0, ranks);
    // Solved after the shares have gone out, so that the other ranks work at the same time.
    std::vector<DegreeSeries> computed =
        solveDegreeSeries(system, shareOf(requests, mine), threads, observer);
    // One place per request, whichever rank solves it, so that the results can be stored by batch
    // index.
    series.assign(requests.size(), DegreeSeries{});
    for (std::size_t slot = 0; slot < mine.size(); ++slot) {
        series[mine[slot]] = std::move(computed[slot]);
    }
    // Messages between two ranks arrive in the order they were sent.
    for (int source = 1; source < ranks; ++source) {
        for (std::size_t index : primesOfRank(requests.size(), source, ranks)) {
            // Each rank answers in the order of its share. With 5 requests and 2 ranks, the two
            // series from rank 1 go to places 1 and 3.
            series[index] = receiveSeries(source, communicator, &traffic.bytesIn);
        }
    }
    return true;
}

}  // namespace

SeriesRunner seriesRunnerOnRanks(MPI_Comm communicator, SeriesTraffic* traffic) {
    // A tally for callers that pass no traffic. The runner holds it by shared pointer, so it lives
    // as long as the runner and its copies, which all add to the same one.
    auto counted = std::make_shared<SeriesTraffic>();
    return [communicator, traffic, counted](const DegreeSystem& system,
                                            const std::vector<DegreeSeriesRequest>& requests,
                                            std::int32_t threads,
                                            const ExactProgressObserver& observer,
                                            std::vector<DegreeSeries>& series, std::string*) {
        SeriesTraffic& into = traffic != nullptr ? *traffic : *counted;
        return runOnRanks(system, requests, threads, observer, series, communicator, into);
    };
}

void endSeriesService(MPI_Comm communicator) {
    int ranks = 1;
    MPI_Comm_size(communicator, &ranks);
    std::uint64_t bytes = 0;
    // Every other rank gets the end signal, including those that never had a share. The byte count
    // is local, so these messages don't enter the traffic.
    for (int rank = 1; rank < ranks; ++rank) {
        sendShare({}, rank, communicator, &bytes);
    }
}

void serveSeriesRequests(const DegreeSystem& system, std::int32_t threads,
                         MPI_Comm communicator) {
    for (;;) {
        std::vector<DegreeSeriesRequest> share = receiveShare(communicator);
        // Rank 0 never sends an empty share within a batch, so an empty one can only mean the end.
        if (share.empty()) {
            return;
        }
        // Series go back in the order of the share, which is how rank 0 matches them to its
        // requests.
        for (const DegreeSeries& series : solveDegreeSeries(system, share, threads)) {
            sendSeries(series, communicator);
        }
    }
}
