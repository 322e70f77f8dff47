/*
 * Decides whether a hold may start, go on or resume, without keeping state or acting on the
 * result. A request passes through validate, which refuses bad numbers but repairs the reason;
 * evaluate judges a hold against a power sample, and recover judges a journalled one. In both of
 * these the first matching test supplies the end reason, so the order of the tests is part of the
 * behaviour.
 */
#include "TolmAwakeShared/AwakePolicy.h"

#include "TolmAwakeShared/AwakeRequestError.h"
#include "TolmCore/Text.h"

namespace tolm::AwakePolicy {

QString cleanedReason(const QString& reason) {
    QString kept;
    kept.reserve(reason.size());
    // Going through UTF-32 classifies a character outside the basic plane as a whole, not as two
    // surrogates. Tabs and line feeds are control characters, so "a\tb" becomes "ab" with no space
    // put in.
    for (const char32_t code : reason.toUcs4()) {
        const auto category = QChar::category(code);
        if (category == QChar::Other_Control || category == QChar::Other_Format) {
            continue;
        }
        kept.append(QString::fromUcs4(&code, 1));
    }
    // Trimming follows the filter because a dropped character may have shielded a space at the
    // edge, and precedes the cut so that outer spaces do not use up the 80 characters.
    QString cleaned = Text::graphemePrefix(Text::trimmedSpacesAndTabs(kept), maximumReasonLength);
    if (cleaned.isEmpty()) {
        return QStringLiteral("Tolm");
    }
    return cleaned;
}

AwakeHoldRequest validate(const AwakeHoldRequest& request, double now) {
    if (request.leaseSeconds < leaseMinimum || request.leaseSeconds > leaseMaximum) {
        throw AwakeRequestError(QStringLiteral("The renewal window must be between %1 and %2 seconds.")
                                    .arg(leaseMinimum)
                                    .arg(leaseMaximum));
    }
    if (request.batteryFloor < batteryFloorMinimum || request.batteryFloor > batteryFloorMaximum) {
        throw AwakeRequestError(QStringLiteral("The battery limit must be between %1% and %2%.")
                                    .arg(batteryFloorMinimum)
                                    .arg(batteryFloorMaximum));
    }
    if (request.until) {
        // Written as a negated comparison so that NaN, which compares false with everything, is
        // refused as well.
        if (!(*request.until > now)) {
            throw AwakeRequestError(QStringLiteral("The end time has already passed."));
        }
        if (*request.until - now > maximumDuration) {
            throw AwakeRequestError(QStringLiteral("Choose an end time within seven days."));
        }
    }
    AwakeHoldRequest cleaned = request;
    cleaned.reason = cleanedReason(request.reason);
    return cleaned;
}

AwakeDecision evaluate(const AwakeHold& hold, double now, const PowerReading& power, int unreadableReads) {
    using Kind = PowerReading::Battery::Kind;
    // An expiry time counts as passed at the very second it names.
    if (now >= hold.leaseExpiresAt) {
        return AwakeDecision::end(AwakeEndReason::leaseExpired);
    }
    if (hold.until && now >= *hold.until) {
        return AwakeDecision::end(AwakeEndReason::deadlineReached);
    }
    if (power.thermalCritical) {
        return AwakeDecision::end(AwakeEndReason::criticalHeat);
    }
    // External power skips both battery tests below, but not the lease, deadline and heat tests
    // above.
    if (power.onExternalPower) {
        return AwakeDecision::keep();
    }
    // The floor itself is still allowed: with a floor of 20, a charge of 20 keeps the hold and 19
    // ends it.
    if (power.battery.kind == Kind::percent && power.battery.percent < hold.batteryFloor) {
        return AwakeDecision::end(AwakeEndReason::batteryFloor);
    }
    // One unreadable sample is tolerated; the second in a row ends the hold.
    if (power.battery.kind == Kind::unreadable && unreadableReads >= 2) {
        return AwakeDecision::end(AwakeEndReason::batteryUnreadable);
    }
    return AwakeDecision::keep();
}

std::optional<AwakeHold> bounded(const AwakeHold& hold, double now) {
    AwakeHold copy = hold;
    // Limits are only ever pulled in. With now at 1000, a lease ending at 5000 is cut to 1900, and
    // one ending at 1500 stays.
    if (copy.leaseExpiresAt > now + leaseMaximum) {
        copy.leaseExpiresAt = now + leaseMaximum;
    }
    if (copy.until && *copy.until > now + maximumDuration) {
        copy.until = now + maximumDuration;
    }
    if (copy == hold) {
        return std::nullopt;
    }
    return copy;
}

AwakeDecision recover(const AwakeHold& hold, double now, const QString& currentBootSession) {
    // An ending already under way is finished for its recorded reason, whatever the clock or boot
    // session says.
    if (hold.restoreReason) {
        return AwakeDecision::end(*hold.restoreReason);
    }
    if (hold.bootSession != currentBootSession) {
        return AwakeDecision::end(AwakeEndReason::restartRecovery);
    }
    if (now >= hold.leaseExpiresAt) {
        return AwakeDecision::end(AwakeEndReason::leaseExpired);
    }
    if (hold.until && now >= *hold.until) {
        return AwakeDecision::end(AwakeEndReason::deadlineReached);
    }
    return AwakeDecision::keep();
}

} // namespace tolm::AwakePolicy
