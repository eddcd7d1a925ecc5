// Chat runs of this gateway process.
export class RunManager {
  constructor(gateway) {
    this.gateway = gateway;
    this.runs = new Map();
  }

  queuedCount() {
    return 0;
  }

  runningCount() {
    return 0;
  }

  activeCount() {
    return this.queuedCount() + this.runningCount();
  }

  interruptAll() {}
}
