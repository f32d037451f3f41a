# A speech server for Orca that speaks nothing: the screen-reader test reads
# what Orca would say from its debug file, which Orca writes before it hands
# each utterance here. With no sound device, speech-dispatcher would hang
# Orca in its first utterance, and with speech off Orca says nothing at all
# of the page's live regions. Each utterance flushes the debug file, so that
# the test reads it as it is said. Orca finds this module by the name in its
# speechServerFactory setting, on PYTHONPATH.
from orca import debug, speechserver


def _flush():
    if debug.debugFile:
        debug.debugFile.flush()


class SpeechServer(speechserver.SpeechServer):
    _server = None

    @staticmethod
    def getFactoryName():
        return "Silent"

    @staticmethod
    def getSpeechServers():
        return [SpeechServer.getSpeechServer()]

    @staticmethod
    def getSpeechServer(info=None):
        if SpeechServer._server is None:
            SpeechServer._server = SpeechServer()
        return SpeechServer._server

    @staticmethod
    def shutdownActiveServers():
        SpeechServer._server = None

    def getInfo(self):
        return ["Silent", "silent"]

    def getVoiceFamilies(self):
        return []

    def speak(self, text=None, acss=None, interrupt=True):
        _flush()

    def speakCharacter(self, character, acss=None):
        _flush()

    def speakKeyEvent(self, event, acss=None):
        _flush()

    def sayAll(self, utteranceIterator, progressCallback):
        # Orca logs a say-all's utterances only when no server takes them.
        for context, _ in utteranceIterator:
            debug.println(debug.LEVEL_INFO, "SPEECH OUTPUT: '%s'" % context.utterance, True)
            progressCallback(context, speechserver.SayAllContext.COMPLETED)
        _flush()
