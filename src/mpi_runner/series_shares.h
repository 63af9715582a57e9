// The identity proof's primes spread over the ranks of an MPI job: rank 0 runs the
// proof (Berlekamp-Massey, the CRT, the report) and, for each batch of its series,
// sends rank r the requests r, r+R, r+2R, ... of the batch, which it runs on its own
// threads (as the exact mode's prime shares do) and whose series it sends back;
// rank 0 runs its own share meanwhile and holds the series in the requests' order. What crosses the network per prime is
// its request (the prime, the order, the multiplier's and the projection's residues)
// out and its sequence of order + 1 residues back.
#pragma once

#include <mpi.h>

#include <cstdint>

#include "closed_form/identity_proof.h"
#include "exact/degree_series.h"

// What the ranks exchanged, counted on rank 0.
struct SeriesTraffic {
    std::int64_t batches = 0;
    std::int64_t requests = 0;
    std::uint64_t bytesOut = 0;  // the requests sent to the other ranks
    std::uint64_t bytesIn = 0;   // the series received from the other ranks
};

// On rank 0: the runner for IdentitySearch::runSeries (through the closed form's
// options); the traffic, when not null, must outlive it. Its share of every batch
// runs on rank 0's threads with the observer.
SeriesRunner seriesRunnerOnRanks(MPI_Comm communicator, SeriesTraffic* traffic);

// On rank 0, once the proof is over (found or not): the other ranks stop serving.
void endSeriesService(MPI_Comm communicator);

// On every other rank: runs its share of each batch that rank 0 sends, on the
// given threads, for the system that rank 0 laid out the same way, until rank 0
// ends the service.
void serveSeriesRequests(const DegreeSystem& system, std::int32_t threads,
                         MPI_Comm communicator);
