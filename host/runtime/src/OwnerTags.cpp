// The pool of owner tags (host/OwnerTag.h): one per live thread that makes objects, given back
// as the thread ends, so that a program starting threads without end never runs out.
//
// A tag given back may go to a later thread while objects made under it live on. That thread
// then counts as their owner, which is sound: the thread that made them has ended, so it has
// no call in flight, and every other thread that pinned them marked them shared.
#include <pthread.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

#include <interfaceapi/host/OwnerTag.h>

namespace host::detail {

namespace {

// Every 16-bit word with eight bits set, in increasing order.
constexpr std::size_t kOwnerTags = 12870;
constexpr std::array<std::uint16_t, kOwnerTags> allTags() {
    std::array<std::uint16_t, kOwnerTags> tags{};
    std::size_t next = 0;
    for (std::uint32_t word = 0; word <= 0xffff; ++word) {
        if (std::popcount(word) == 8) {
            tags[next++] = static_cast<std::uint16_t>(word);
        }
    }
    return tags;
}

class TagPool {
public:
    static TagPool& instance() noexcept {
        // Never destroyed: threads give their tags back during static destruction too.
        alignas(TagPool) static unsigned char storage[sizeof(TagPool)];
        static TagPool* const pool = new (storage) TagPool;
        return *pool;
    }

    // A free tag, or kSharedOwnerTag when every one is taken (or the thread's end cannot be
    // arranged, so the tag could not come back).
    std::uint16_t take() noexcept {
        std::lock_guard guard(m_lock);
        if (!m_keyMade) {
            if (pthread_key_create(&m_exitKey, &giveBackAtExit) != 0) {
                return kSharedOwnerTag;
            }
            m_keyMade = true;
        }
        if (m_free == 0) {
            return kSharedOwnerTag;
        }
        const std::uint16_t tag = m_tags[--m_free];
        // Any non-null value: the destructor reads the tag from the thread's block.
        if (pthread_setspecific(m_exitKey, this) != 0) {
            ++m_free;
            return kSharedOwnerTag;
        }
        return tag;
    }

    void giveBack(std::uint16_t tag) noexcept {
        std::lock_guard guard(m_lock);
        m_tags[m_free++] = tag;
    }

private:
    TagPool() noexcept
        : m_tags(allTags()) {}

    static void giveBackAtExit(void*) noexcept;

    std::mutex m_lock;
    std::array<std::uint16_t, kOwnerTags> m_tags; // the free ones are the first m_free
    std::size_t m_free = kOwnerTags;
    pthread_key_t m_exitKey{};
    bool m_keyMade = false;
};

// Made when the library loads, before any thread makes an object.
[[maybe_unused]] TagPool& s_poolAtLoad = TagPool::instance();

// Whether this thread has had its tag (or was refused one): it never claims again, so a
// thread whose tag went back as it ended makes its last objects shared.
[[gnu::tls_model("initial-exec")]] constinit thread_local bool t_claimed = false;

void TagPool::giveBackAtExit(void*) noexcept {
    ThreadState& thread = t_threadState;
    const auto tag = static_cast<std::uint16_t>(~thread.foreignOwnerBits);
    thread.foreignOwnerBits = kNoOwnerTag;
    instance().giveBack(tag);
}

} // namespace

std::uint16_t claimOwnerTag() noexcept {
    if (t_claimed) {
        return kSharedOwnerTag;
    }
    t_claimed = true;
    const std::uint16_t tag = TagPool::instance().take();
    if (tag != kSharedOwnerTag) {
        t_threadState.foreignOwnerBits = static_cast<std::uint16_t>(~tag);
    }
    return tag;
}

} // namespace host::detail
