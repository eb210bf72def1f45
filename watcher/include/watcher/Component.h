// SPDX-License-Identifier: MIT
#pragma once

/// \file
/// The base of every component.

#include <watcher/Export.h>
#include <watcher/LanguageStandard.h>

#include <string>
#include <vector>

namespace watcher {

/// The base of every component: it has an owner, a name, and a hook that runs once its stored
/// settings have been read. An owner releases the components it owns when it is destroyed, so a
/// component that is given an owner must be created with `new` and not be deleted twice.
/// Example: \ref redact/main.cpp.
class WATCHER_EXPORT TComponent {
public:
    /// Registers the new component with `Owner`, which then owns it (none when null).
    explicit TComponent(TComponent* Owner = nullptr);
    /// Destroys the owned components, last registered first, then leaves the owner's list.
    virtual ~TComponent();

    /// A component is not copied: it has one owner, which holds it by its address.
    /// @{
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    /// @}

    /// The component that owns this one, or null.
    TComponent* Owner() const;
    /// The components this one owns, in the order they registered.
    const std::vector<TComponent*>& Components() const;

    /// The name its owner knows it by, as in stored settings; the component does not use it.
    std::string Name;

    /// Called by whoever built the component from stored settings, once they are all read.
    virtual void SettingsLoaded();

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
};

} // namespace watcher
