# The sample personality: the client imports it at start, calls onInit once
# the engine is up and onFini when the scripts shut down.
import Orvane
import Math

_started = False


def onInit(isReloading):
    global _started
    _started = True
    heading = Math.Vector3(0, 0, 1)
    Orvane.logInfo('Personality', 'onInit(%r): component %s, heading %s'
                   % (isReloading, Orvane.component, heading))
    Orvane.callback(1.0, _tick)


def _tick():
    Orvane.logDebug('Personality', 'one second of application time')


def onFini():
    Orvane.logInfo('Personality', 'onFini after a %s run'
                   % ('started' if _started else 'failed'))
