// SPDX-License-Identifier: MIT
#include <watcher/Component.h>

#include <algorithm>

namespace watcher {

TComponent::TComponent(TComponent* Owner) : owner_(Owner) {
    if (owner_)
        owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    // Each owned component takes itself off our list as it goes, so the list shrinks to empty.
    while (!components_.empty())
        delete components_.back();
    if (owner_)
        std::erase(owner_->components_, this);
}

TComponent* TComponent::Owner() const {
    return owner_;
}

const std::vector<TComponent*>& TComponent::Components() const {
    return components_;
}

void TComponent::SettingsLoaded() {}

} // namespace watcher
