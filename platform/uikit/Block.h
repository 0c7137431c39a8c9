#pragma once
// A block as the platform's blocks behave once on the heap: copying one shares its body and
// counts a reference instead of copying what it captured, so one handler handed to every button
// of a sheet is made once and held by each button. What it captured lives until the last copy
// goes. Copies may be made and dropped on any thread; what it captured is never copied, so a
// block is called as const and shares its captures between copies, as a block's are.
//
// Empty (no block) by default, from nullptr, and from an empty std::function or null function
// pointer. Calling an empty block throws std::bad_function_call, as an empty std::function does.
#include <atomic>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace ui {

template <class Signature> class Block;

namespace detail {
template <class T> struct IsStdFunction : std::false_type {};
template <class S> struct IsStdFunction<std::function<S>> : std::true_type {};
template <class T> struct IsBlock : std::false_type {};
template <class S> struct IsBlock<Block<S>> : std::true_type {};
// Callables that may hold nothing: those become the empty block.
template <class T>
inline constexpr bool mayBeEmpty =
    std::is_pointer_v<T> || std::is_member_pointer_v<T> || IsStdFunction<T>::value || IsBlock<T>::value;
} // namespace detail

template <class R, class... A> class Block<R(A...)> {
public:
    Block() noexcept = default;
    Block(std::nullptr_t) noexcept {}
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, Block> && std::is_invocable_r_v<R, const D&, A...>>>
    Block(F&& f) { // NOLINT: converts from any callable, as a std::function does
        if constexpr (detail::mayBeEmpty<D>)
            if (!f) return;
        body_ = new Holding<D>(std::forward<F>(f));
    }
    Block(const Block& other) noexcept : body_(other.body_) {
        if (body_) body_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    Block(Block&& other) noexcept : body_(std::exchange(other.body_, nullptr)) {}
    Block& operator=(Block other) noexcept {
        std::swap(body_, other.body_);
        return *this;
    }
    ~Block() {
        if (body_ && body_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete body_;
    }

    explicit operator bool() const noexcept { return body_ != nullptr; }
    R operator()(A... args) const {
        if (!body_) throw std::bad_function_call();
        return body_->call(std::forward<A>(args)...);
    }
    // Whether both are copies of one block (both empty counts too).
    bool sharesBodyWith(const Block& other) const noexcept { return body_ == other.body_; }
    // How many copies hold the body; 0 when empty. For tests.
    int64_t useCount() const noexcept { return body_ ? body_->refs.load(std::memory_order_relaxed) : 0; }

private:
    struct Body {
        mutable std::atomic<int64_t> refs{1};
        virtual ~Body() = default;
        virtual R call(A... args) const = 0;
    };
    template <class F> struct Holding final : Body {
        template <class G> explicit Holding(G&& g) : f(std::forward<G>(g)) {}
        R call(A... args) const override {
            if constexpr (std::is_void_v<R>) std::invoke(f, std::forward<A>(args)...);
            else return std::invoke(f, std::forward<A>(args)...);
        }
        const F f;
    };
    Body* body_ = nullptr;
};

} // namespace ui
