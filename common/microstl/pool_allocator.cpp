#include "common/microstl/pool_allocator.h"

#include <cstring>

#include "platform/base/log.h"

namespace {

// Head in front of every pointer the pool hands out.
struct BlockHead {
  uint32_t size;    // bytes of the whole block, head included
  uint32_t offset;  // from the block start to the pointer handed out
  uint64_t reserved;
};

static_assert(sizeof(BlockHead) == PoolAllocator::kHeadSize);
static_assert(sizeof(PoolAllocator::FreeNode) == PoolAllocator::kHeadSize);

uint8_t* bytes_of(PoolAllocator::FreeNode* node) { return reinterpret_cast<uint8_t*>(node); }
uint8_t* end_of(PoolAllocator::FreeNode* node) { return bytes_of(node) + node->size; }

// Merges `second`, which starts where `first` ends, into `first`.
void absorb(PoolAllocator::FreeNode* first, PoolAllocator::FreeNode* second) {
  first->size += second->size;
  first->next = second->next;
  second->size = 0;
  second->next = nullptr;
}

}  // namespace

PoolAllocator::PoolAllocator(Allocator* parent, uint32_t block_size)
    : block_(nullptr), block_size_(block_size), parent_(parent), free_list_(nullptr) {
  if (block_size == 0 || block_size % kHeadSize != 0) {
    FATAL("pool block size %u is not a non-zero multiple of %u", block_size, kHeadSize);
  }
  // Alignment 16 keeps every block in the pool 16-byte aligned, whatever the parent.
  block_ = static_cast<uint8_t*>(parent_->allocate(block_size, kMicroMaxAlignment));
  free_list_ = reinterpret_cast<FreeNode*>(block_);
  free_list_->size = block_size;
  free_list_->next = nullptr;
}

PoolAllocator::~PoolAllocator() {
  parent_->free(block_);
  block_ = nullptr;
  free_list_ = nullptr;
}

bool PoolAllocator::owns(const void* ptr) const {
  const auto* p = static_cast<const uint8_t*>(ptr);
  return block_ && p >= block_ && p < block_ + block_size_;
}

void* PoolAllocator::pool_allocate(uint32_t size, uint32_t alignment) {
  microstl_check_alignment(alignment);
  uint64_t padded = uint64_t{size} + kHeadSize - size % kHeadSize;
  uint64_t wanted = padded + kHeadSize;
  if (wanted > UINT32_MAX) FATAL("pool request of %u bytes exceeds 4 GB with its head", size);
  auto needed = static_cast<uint32_t>(wanted);

  FreeNode** link = &free_list_;
  for (FreeNode* node = free_list_; node; link = &node->next, node = node->next) {
    if (node->size < needed) continue;
    uint32_t taken = node->size;
    // A 16-byte remainder could hold nothing but its own head, so it goes with the block.
    if (node->size - needed > kHeadSize) {
      auto* rest = reinterpret_cast<FreeNode*>(bytes_of(node) + needed);
      rest->size = node->size - needed;
      rest->next = node->next;
      *link = rest;
      taken = needed;
    } else {
      *link = node->next;
    }
    auto* head = reinterpret_cast<BlockHead*>(node);
    *head = BlockHead{taken, kHeadSize, 0};
    return reinterpret_cast<uint8_t*>(head) + kHeadSize;
  }

  LOG("couldn't find free block large enough! (size=%u) -> backing allocator.", needed);
  return parent_->allocate(needed, alignment);
}

void PoolAllocator::pool_free(void* ptr) {
  if (!ptr) return;
  if (!owns(ptr)) {
    parent_->free(ptr);
    return;
  }
  // The offset is always the head size, so the start does not depend on a head that may be stale.
  uint8_t* start = static_cast<uint8_t*>(ptr) - kHeadSize;
  uint32_t size = reinterpret_cast<const BlockHead*>(start)->size;
  std::memset(start, 0, 8);

  FreeNode* prev = nullptr;
  FreeNode* next = free_list_;
  while (next && bytes_of(next) < start) {
    prev = next;
    next = next->next;
  }
  // A block that overlaps a free range was freed before: linking it again would corrupt the list.
  if ((prev && end_of(prev) > start) || (next && start + size > bytes_of(next))) {
    FATAL("pool_free of %p: the block is already free", ptr);
  }

  auto* node = reinterpret_cast<FreeNode*>(start);
  node->size = size;
  node->next = next;
  if (prev) {
    prev->next = node;
  } else {
    free_list_ = node;
  }
  if (prev && end_of(prev) == start) {
    absorb(prev, node);
    node = prev;
  }
  if (next && end_of(node) == bytes_of(next)) absorb(node, next);
}

PoolAllocator* engine_install_scratch_allocator() {
  static PoolAllocator* pool = nullptr;
  if (!pool) {
    pool = new PoolAllocator(&heap_allocator, kScratchPoolBytes);
    scratch_allocator = pool;
  }
  return pool;
}
