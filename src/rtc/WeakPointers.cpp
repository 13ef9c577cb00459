// Our own definitions of the classes behind libwebrtc's weak_ptr.h, linked in place of the library's.
//
// The one difference: they do not assert that a pointer stays on one thread. A peer connection looks at its own weak
// pointer on the network thread when a DTLS handshake fails, and the assertion would then end the program as soon as
// that connection is destroyed on the signalling thread. Any participant can make a handshake fail. The look itself
// is safe, because the transports are gone before the pointer is invalidated.

#include <rtc_base/weak_ptr.h>

namespace rtc::internal
{
WeakReference::Flag::Flag() : is_valid_ (true) {}
WeakReference::Flag::~Flag() = default;

void WeakReference::Flag::Invalidate()
{
    is_valid_ = false;
}

bool WeakReference::Flag::IsValid() const
{
    return is_valid_;
}

WeakReference::WeakReference() = default;
WeakReference::WeakReference (const Flag* flag) : flag_ (flag) {}
WeakReference::WeakReference (const WeakReference&) = default;
WeakReference::WeakReference (WeakReference&&) = default;
WeakReference::~WeakReference() = default;

bool WeakReference::is_valid() const
{
    return flag_ != nullptr && flag_->IsValid();
}

WeakReferenceOwner::WeakReferenceOwner() = default;

WeakReferenceOwner::~WeakReferenceOwner()
{
    Invalidate();
}

WeakReference WeakReferenceOwner::GetRef() const
{
    if (flag_ == nullptr)
        flag_ = new RefCountedObject<WeakReference::Flag>();

    return WeakReference (flag_.get());
}

void WeakReferenceOwner::Invalidate()
{
    if (const auto flag = std::exchange (flag_, nullptr))
        flag->Invalidate();
}

WeakPtrBase::WeakPtrBase() = default;
WeakPtrBase::WeakPtrBase (const WeakReference& reference) : ref_ (reference) {}
WeakPtrBase::~WeakPtrBase() = default;
} // namespace rtc::internal
