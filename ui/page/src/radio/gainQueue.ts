// Gain calls of one media go out strictly one after another in slider order; different media run
// independently. The last chosen gain of a media is kept while its calls are outstanding.
export class GainQueue {
  private readonly tails = new Map<string, Promise<unknown>>();
  private readonly chosen = new Map<string, number>();

  send(mediaId: string, gain: number, call: () => Promise<unknown>): Promise<unknown> {
    const sent = (this.tails.get(mediaId) ?? Promise.resolve()).catch(() => {}).then(call);
    this.tails.set(mediaId, sent);
    this.chosen.set(mediaId, gain);
    const settle = () => {
      if (this.tails.get(mediaId) !== sent) return;
      this.tails.delete(mediaId);
      this.chosen.delete(mediaId);
    };
    sent.then(settle, settle);
    return sent;
  }

  // Resolves once every call sent so far for the media has answered, whatever the answers.
  settled(mediaId: string): Promise<void> {
    return (this.tails.get(mediaId) ?? Promise.resolve()).then(
      () => {},
      () => {},
    );
  }

  pendingGain(mediaId: string): number | undefined {
    return this.chosen.get(mediaId);
  }
}
