#include "classifier/bank.h"

// Networks 0 to 20 in index order, each built and trained before the next is built, so the
// weight draws follow the index order.
void train_schedule(NetworkBank& bank, const std::function<void(int32_t index)>& after_each,
                    const std::filesystem::path& file, int32_t) {
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
    train_network(bank[index], index, file);
    after_each(index);
  }
}
